#pragma once

#include "Theme/Components/PopupOption.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// A row of mutually exclusive choices, one segment per option (equal widths),
// the label shown verbatim and, where `icons` has an entry at its position, a
// symbol before it. Clicking a segment, or moving the selection with the arrow
// keys once Tab has reached the control, calls `onSelect` with its value.
class Segmented : public QWidget {
    Q_OBJECT
public:
    Segmented(const QVariant& selection, const QString& titleKey, const QList<PopupOption>& options,
              std::function<void(const QVariant&)> onSelect, std::optional<QStringList> icons = std::nullopt,
              QWidget* parent = nullptr);

    void setSelection(const QVariant& selection);
    QVariant selection() const { return selected; }
    // The index of the chosen segment, or -1 when the selection matches no option.
    int selectedIndex() const;
    QRect segmentRect(int index) const;
    // The symbol shown in a segment, empty when it shows text only.
    QString iconAt(int index) const;
    // The text shown in a segment.
    QString labelAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    int contentWidth(int index) const;

    QVariant selected;
    QList<PopupOption> options;
    std::function<void(const QVariant&)> onSelect;
    QStringList icons;
    QFont chosenFont;
};
