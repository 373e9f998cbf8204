/*
 * Manages a nested layout whose content can be swapped without disturbing its neighbours: the slot
 * stays in the column while its widgets come and go.
 */
#include "AppView/Screens/Common/LayoutSlot.h"

#include <QVBoxLayout>
#include <QWidget>

namespace LayoutSlot {

QVBoxLayout* addTo(QVBoxLayout* column)
{
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    column->addLayout(slot);
    return slot;
}

void clear(QLayout* slot)
{
    // A spacer or nested layout has no widget; deleting null does nothing.
    while (QLayoutItem* item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void fill(QVBoxLayout* slot, QWidget* content)
{
    clear(slot);
    if (content)
        slot->addWidget(content);
}

}
