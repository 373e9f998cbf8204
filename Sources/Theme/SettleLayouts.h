#pragma once

class QWidget;

// Lays out at once every layout from `from` up to `upTo`: a layout that takes
// a new size asks the one above it by a posted event of its own, one level per
// round of posted events, and a frame painted between two rounds would show
// the rows above at their new size and those below at their old places.
void settleLayouts(const QWidget* from, const QWidget* upTo);
