/*
 * Stacks a header and its rows without gaps, and swaps the footer widget held in a layout slot.
 */
#include "AppView/Screens/Common/SettingsSection.h"

#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"

#include <QVBoxLayout>

namespace SettingsSection {

QWidget* make(SectionHeader* header, ListGroup* group)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(group);
    return section;
}

void replace(QVBoxLayout* slot, QWidget*& current, QWidget* footer)
{
    if (current) {
        slot->removeWidget(current);
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    }
    // `current` refers to the caller's own pointer, so it never keeps pointing at the widget being
    // deleted; a null footer leaves the slot empty.
    current = footer;
    if (footer)
        slot->addWidget(footer);
}

}
