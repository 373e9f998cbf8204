#pragma once

#include <QWidget>

#include <optional>

class HintLine;
class ThemeText;

// The last element of a settings screen: a hint at the leading end and the
// screen's actions at the trailing end on one line, the error text under them.
// With no hint, no error and no actions it shows nothing at all.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error, const QList<QWidget*>& actions,
              QWidget* parent = nullptr);
    // A footer without actions (placed into a layout, which parents it).
    FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error);

    HintLine* hintLine() const { return hint; }
    ThemeText* errorText() const { return error; }
    bool hasActionLine() const { return actionLine != nullptr; }

private:
    HintLine* hint = nullptr;
    ThemeText* error = nullptr;
    QWidget* actionLine = nullptr;
};
