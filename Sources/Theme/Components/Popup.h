#pragma once

#include "Theme/Components/PopupOption.h"

#include <QComboBox>

#include <functional>
#include <optional>

// The compact choice control of settings rows: a pop-up button showing the
// current choice, offering the options in the given order. It shows no title of
// its own; `titleKey` is its accessible name. Choosing an entry calls `onSelect`
// with exactly that entry's value. Only the menu changes the value: the mouse
// wheel passes to the scroll area around it, and the arrow keys, Space and Enter
// open the menu.
class Popup : public QComboBox {
    Q_OBJECT
public:
    Popup(const QVariant& selection, const QString& titleKey, const QList<PopupOption>& options,
          std::function<void(const QVariant&)> onSelect, std::optional<int> width = std::nullopt,
          QWidget* parent = nullptr);

    // Shows the entry whose value equals `selection` (none when no entry matches).
    void setSelection(const QVariant& selection);
    QVariant selection() const;
    // Offers `options` instead, showing the entry of `selection`; the menu is
    // rebuilt only when the options differ.
    void setOptions(const QList<PopupOption>& options, const QVariant& selection);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<PopupOption> options;
};
