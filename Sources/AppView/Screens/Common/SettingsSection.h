#pragma once

class ListGroup;
class QVBoxLayout;
class QWidget;
class SectionHeader;

// The building blocks the settings screens share.
namespace SettingsSection {

// A section: its header over its group of rows.
QWidget* make(SectionHeader* header, ListGroup* group);

// Puts `footer` (or nothing) in `slot` in place of what was there; the old one
// leaves the screen at once and is deleted later, as one of its buttons may be
// the caller.
void replace(QVBoxLayout* slot, QWidget*& current, QWidget* footer);

}
