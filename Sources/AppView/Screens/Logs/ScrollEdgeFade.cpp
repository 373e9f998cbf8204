/*
 * Paints a gradient over the top and bottom of a scroll area's viewport while content continues
 * beyond that edge. The overlay is a child of the viewport: an event filter keeps it at the
 * viewport's size and on top, and scroll bar changes ask for a repaint. Painting reads the bar
 * afresh, so no fade state is stored that could go stale.
 */
#include "AppView/Screens/Logs/ScrollEdgeFade.h"

#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The grounds laid one on another as the window shows them: one opaque colour.
QColor flattened(const QList<ThemeColor>& grounds, const VORNTheme& theme)
{
    // An opaque base for grounds that may be translucent. Each ground is laid over the result so
    // far, so the order of the list matters.
    QColor shown = Qt::black;
    for (const ThemeColor& ground : grounds)
        shown = laidOver(ground(theme), shown);
    return shown;
}

}

ScrollEdgeFade::ScrollEdgeFade(QScrollArea& area, QList<ThemeColor> grounds, qreal cornerRadius)
    : QWidget(area.viewport())
    , area(area)
    , grounds(std::move(grounds))
    , cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    area.viewport()->installEventFilter(this);
    const QScrollBar* bar = area.verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
    setGeometry(area.viewport()->rect());
    raise();
}

bool ScrollEdgeFade::fadesTop() const
{
    const QScrollBar* bar = area.verticalScrollBar();
    return bar->value() > bar->minimum();
}

bool ScrollEdgeFade::fadesBottom() const
{
    const QScrollBar* bar = area.verticalScrollBar();
    return bar->value() < bar->maximum();
}

// Stays the viewport's size, above the content the area sets in it.
bool ScrollEdgeFade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area.viewport() && event->type() == QEvent::Resize)
        setGeometry(area.viewport()->rect());
    // A child added later would be stacked above the overlay and cover the fade.
    if (watched == area.viewport() && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void ScrollEdgeFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(inside);
    const QColor solid = flattened(grounds, vornTheme());
    QColor clear = solid;
    clear.setAlpha(0);
    // Clear where the band starts, the ground over the edge's last two pixels.
    const auto fade = [&](const QRect& band, int clearAt, int solidAt) {
        QLinearGradient gradient(0, clearAt, 0, solidAt);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, solid);
        painter.fillRect(band, gradient);
    };
    // With a depth of 14 the top gradient runs from clear at y 14 to solid at y 2. Above that the
    // gradient's default padding keeps it solid.
    if (fadesTop())
        fade(QRect(0, 0, width(), depth), depth, 2);
    if (fadesBottom())
        fade(QRect(0, height() - depth, width(), depth), height() - depth, height() - 2);
}
