/*
 * Paints a settings row's background, separator and focus ring, and turns pointer and key events
 * into hover state and activation. Being hoverable is the switch for all interaction: without it
 * the row takes no focus, starts no highlight and never runs activate().
 */
#include "Theme/Components/RowBase.h"

#include "Theme/Components/ListGroup.h"
#include "Theme/FocusRing.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QPainter>

RowBase::RowBase(bool isLast, QWidget* parent) : QWidget(parent), last(isLast)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RowBase::setLast(bool isLast)
{
    last = isLast;
    update();
}

void RowBase::setHoverable(bool on)
{
    hoverable = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void RowBase::keyPressEvent(QKeyEvent* event)
{
    // Keys that do not activate the row go to QWidget, whose default passes them on to the parent.
    if (!hoverable || !activateOnKey(event, [this] { activate(); }))
        QWidget::keyPressEvent(event);
}

void RowBase::enterEvent(QEnterEvent*)
{
    if (hoverable) {
        hovering = true;
        update();
    }
}

void RowBase::leaveEvent(QEvent*)
{
    // This tests the highlight itself, not hoverable, so it still clears if the row stops being
    // clickable under the pointer.
    if (hovering) {
        hovering = false;
        update();
    }
}

void RowBase::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering)
        painter.fillPath(ListGroup::clipPathFor(this), theme.hoverBg);
    if (!last)
        painter.fillRect(QRectF(14, height() - 0.5, width() - 28, 0.5), theme.rowSep);
    // Inset, so that the ring stays inside the group's rounded corners.
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 8);
}
