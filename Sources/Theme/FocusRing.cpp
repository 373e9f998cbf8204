/*
 * Draws the accent focus ring and decides which key presses activate a focused control.
 * clickOnEnter goes through activateOnKey, which asks isActivationKey, so they agree on keys and
 * modifiers.
 */
#include "Theme/FocusRing.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal ringWidth = 2;
constexpr qreal ringOpacity = 0.75;
constexpr qreal ringGap = 1;  // between the ring and a filled component's fill
}

void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius)
{
    const qreal half = ringWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(vornTheme().accent, ringOpacity), ringWidth));
    // A stroke is centred on its path, so the path sits 1 inside the edge and its radius shrinks
    // by 1, never below 0.
    painter.drawPath(continuousRoundedRect(shape.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
    painter.restore();
}

QRectF insideFocusRing(const QRectF& shape)
{
    const qreal room = ringWidth + ringGap;
    return shape.adjusted(room, room, -room, -room);
}

bool isActivationKey(const QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier, so that one is let through; Ctrl+Enter is refused.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool activateOnKey(const QKeyEvent* event, const std::function<void()>& activate)
{
    if (!isActivationKey(event))
        return false;
    // A held key's repeats run nothing but still count as handled.
    if (!event->isAutoRepeat())
        activate();
    return true;
}

bool clickOnEnter(QAbstractButton& button, const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        return false;
    return activateOnKey(event, [&button] { button.click(); });
}
