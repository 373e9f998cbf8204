/*
 * Holds one picker and swaps it for a new one when the offered options change.
 */
#include "AppView/Screens/Quantization/QuantizationPickerSlot.h"

#include "Theme/Components/Popup.h"

#include <QHBoxLayout>

namespace {

// Flattens the options to value, label, value, label, in order, so a reordering or a new label
// counts as a change too.
QStringList signature(const QList<PopupOption>& options)
{
    QStringList parts;
    for (const PopupOption& option : options)
        parts << option.value.toString() << option.label;
    return parts;
}

}

QuantizationPickerSlot::QuantizationPickerSlot(int width, std::function<void(const QVariant&)> onSelect,
                                               QWidget* parent)
    : QWidget(parent)
    , width(width)
    , onSelect(std::move(onSelect))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
}

void QuantizationPickerSlot::showOptions(const QVariant& selection, const QList<PopupOption>& options)
{
    const QStringList shown = signature(options);
    if (popup && shown == shownOptions) {
        popup->setSelection(selection);
        return;
    }
    shownOptions = shown;
    // The old picker may be the sender of the choice that led here.
    if (popup) {
        // Hidden at once because deleteLater() waits for the event loop; otherwise the old and new
        // pickers would show side by side until then.
        popup->hide();
        popup->deleteLater();
    }
    popup = new Popup(selection, QString(), options, onSelect, width);
    layout()->addWidget(popup);
}
