/*
 * Strips a tool button down to its padded content with a style sheet, and marks keyboard focus
 * with a ring painted by hand.
 */
#include "Theme/Components/BareToolButton.h"

#include "Theme/FocusRing.h"

#include <QPainter>

BareToolButton::BareToolButton(int padding, QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: %1px; }").arg(padding));
}

void BareToolButton::paintEvent(QPaintEvent* event)
{
    // The button is painted first so that the ring lies on top of it.
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), 5);
}
