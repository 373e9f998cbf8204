#pragma once

#include <QRectF>

#include <functional>

class QAbstractButton;
class QColor;
class QKeyEvent;
class QPainter;

// The keyboard-focus ring every focusable component draws: two points wide in the
// theme's accent colour, along the inside of the component's rounded shape
// (`shape` with corner `radius`, continuous corners), so it is never clipped.
void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius);
// The same ring in `colour`, for a component filled with the accent (where the accent ring would not show).
void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius, const QColor& colour);

// The keys that activate a focused button, row, chip or switch: Space and Enter.
bool isActivationKey(const QKeyEvent* event);
// Runs `activate` for Space or Enter, once per press (not on key repeat); true
// when the key was one of them.
bool activateOnKey(const QKeyEvent* event, const std::function<void()>& activate);
// Enter clicks a focused button (Space is the button's own key); true when handled.
bool clickOnEnter(QAbstractButton& button, const QKeyEvent* event);
