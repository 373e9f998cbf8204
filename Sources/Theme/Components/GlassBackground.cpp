#include "Theme/Components/GlassBackground.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

GlassBackground::GlassBackground(GlassStrength strength, qreal cornerRadius, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), strength(strength), radius(cornerRadius), tint(tint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor GlassBackground::materialColor() const
{
    // No compositor is known to blur what lies behind the panel, so the
    // material is the base background all but opaque: text of another window
    // behind it must not show through enough to compete with ours.
    const VORNTheme& theme = vornTheme();
    return withOpacity(theme.desktopWashBase, strength == GlassStrength::strong ? 0.98 : 0.96);
}

void GlassBackground::setOpaque(bool on)
{
    if (opaque == on)
        return;
    opaque = on;
    update();
}

bool GlassBackground::reachesEdge(const QRegion& region) const
{
    // Two pixels in: clear of the hairlines any panel draws along its edge.
    constexpr int hairlines = 2;
    return !region.subtracted(continuousRoundedRectCore(rect(), shownRadius(), hairlines)).isEmpty();
}

void GlassBackground::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!reachesEdge(event->region())) {
        // Wholly inside the shape, as what the panel holds repaints: every
        // pixel is covered, so plain fills (clipped to what is painted) give
        // what the shape's fills give, at a fraction of their cost.
        paintInside(painter);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Back to front: the tint, then the material, both in the panel's shape.
    const qreal corner = shownRadius();
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), corner);
    if (opaque) {
        QColor base = vornTheme().desktopWashBase;
        base.setAlpha(255);
        painter.fillRect(rect(), base);
    }
    if (tint)
        painter.fillPath(shape, *tint);
    painter.fillPath(shape, materialColor());
    // On a light backdrop the pale panel needs an edge to stand off it.
    const VORNTheme& theme = vornTheme();
    if (!theme.isDark) {
        painter.setPen(QPen(theme.separator, 1));
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), std::max<qreal>(0, corner - 0.5)));
    }
}

void GlassBackground::paintInside(QPainter& painter) const
{
    if (opaque) {
        QColor base = vornTheme().desktopWashBase;
        base.setAlpha(255);
        painter.fillRect(rect(), base);
    }
    if (tint)
        painter.fillRect(rect(), *tint);
    painter.fillRect(rect(), materialColor());
}
