#pragma once

class QAbstractScrollArea;

// Gives a scroll area of the main window the slim, arrowless vertical scroll
// bar of a modern desktop, in the current theme's colours (kept up to date).
void useThinScrollBars(QAbstractScrollArea* area);
