#pragma once

#include "Theme/Components/RowBase.h"

#include <functional>
#include <optional>

class SymbolView;
class ThemeText;

// A clickable row leading to another page: icon, one-line label, optional short
// value and a chevron. Highlights while the pointer is over it; a dimmed row draws
// its content at half opacity but still highlights and still runs its action.
class NavRow : public RowBase {
    Q_OBJECT
public:
    NavRow(const QString& label, const std::optional<QString>& value, bool isLast, bool isDimmed,
           std::function<void()> action, QWidget* icon, QWidget* parent = nullptr);

    void setValue(const std::optional<QString>& value);
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed; }

    ThemeText* valueText() const { return value; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void activate() override;

private:
    std::function<void()> action;
    QWidget* icon;
    ThemeText* label;
    ThemeText* value;
    SymbolView* chevron;
    bool dimmed = false;
};
