#pragma once

#include <QRectF>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QPainter;

// The keyboard-focus ring every focusable component draws: two points wide in the
// theme's accent colour, along the inside of the component's rounded shape
// (`shape` with corner `radius`, continuous corners), so it is never clipped.
void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius);
// Where a filled component draws its fill while it has the focus: inside the
// ring with a gap, so the accent ring shows around the fill, not on it.
QRectF insideFocusRing(const QRectF& shape);

// The keys that activate a focused button, row, chip or switch: Space and Enter.
bool isActivationKey(const QKeyEvent* event);
// Runs `activate` for Space or Enter, once per press (not on key repeat); true
// when the key was one of them.
bool activateOnKey(const QKeyEvent* event, const std::function<void()>& activate);
// Enter clicks a focused button (Space is the button's own key); true when handled.
bool clickOnEnter(QAbstractButton& button, const QKeyEvent* event);
