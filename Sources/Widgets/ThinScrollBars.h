#pragma once

#include <Qt>

class QAbstractScrollArea;
class QScrollArea;

// Gives a scroll area the slim, arrowless scroll bars of a modern desktop (the
// vertical one unless asked otherwise), in the current theme's colours (kept
// up to date).
void useThinScrollBars(QAbstractScrollArea* area, Qt::Orientations orientations = Qt::Vertical);

// Makes `area` the app's plain vertical scroller: no frame, its content as wide
// as the view, no horizontal bar, a thin vertical one shown by `vertical`, and
// the background of what is behind it.
void useVerticalScrolling(QScrollArea* area, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded);
