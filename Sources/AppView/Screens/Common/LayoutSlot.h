#pragma once

class QLayout;
class QVBoxLayout;
class QWidget;

// A place in a screen's column whose content is built anew from the view
// model: emptied, then filled with a fresh widget (or left empty).
namespace LayoutSlot {

// A column of no margins and no spacing, added at the end of `column`.
QVBoxLayout* addTo(QVBoxLayout* column);
// Deletes every widget of `slot` and leaves it empty.
void clear(QLayout* slot);
// Empties `slot`, then shows `content` in it when there is any.
void fill(QVBoxLayout* slot, QWidget* content);

}
