/*
 * Lays a transparent child widget over a scroll area and shows it while the area has the focus.
 * The event filter on the area drives it: focus events show and hide it, and resizes keep it the
 * area's size.
 */
#include "Theme/ScrollAreaFocusRing.h"

#include "Theme/FocusRing.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace {
constexpr qreal ringRadius = 6;
}

void ScrollAreaFocusRing::attach(QAbstractScrollArea* area)
{
    new ScrollAreaFocusRing(area);
}

ScrollAreaFocusRing::ScrollAreaFocusRing(QAbstractScrollArea* area)
    : QWidget(area)
    , area(area)
{
    // Clicks and wheel turns pass through to the content beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    area->installEventFilter(this);
    hide();
}

bool ScrollAreaFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != area)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        setGeometry(area->rect());
        // Lifts the ring above its siblings, the viewport among them, which would otherwise cover
        // it.
        raise();
        show();
        break;
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Resize:
        setGeometry(area->rect());
        break;
    default:
        break;
    }
    // The area must still handle these events itself.
    return false;
}

void ScrollAreaFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), ringRadius);
}
