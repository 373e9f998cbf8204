#pragma once

#include <Qt>

class QAbstractScrollArea;

// Gives a scroll area the slim, arrowless scroll bars of a modern desktop (the
// vertical one unless asked otherwise), in the current theme's colours (kept
// up to date).
void useThinScrollBars(QAbstractScrollArea* area, Qt::Orientations orientations = Qt::Vertical);
