#pragma once

#include <QRectF>

class QKeyEvent;
class QPainter;

// The keyboard-focus ring every focusable component draws: two points wide in the
// theme's accent colour, along the inside of the component's rounded shape
// (`shape` with corner `radius`, continuous corners), so it is never clipped.
void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius);

// The keys that activate a focused button, row, chip or switch: Space and Enter.
bool isActivationKey(const QKeyEvent* event);
