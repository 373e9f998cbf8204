#include "Theme/Components/GlassBackground.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

GlassBackground::GlassBackground(GlassStrength strength, qreal cornerRadius, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), strength(strength), radius(cornerRadius), tint(tint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor GlassBackground::materialColor() const
{
    // Without a compositor blur the material is the base background at the
    // theme's glass opacity, thicker for the strong kind.
    const VORNTheme& theme = vornTheme();
    if (strength == GlassStrength::strong)
        return withOpacity(theme.desktopWashBase, 0.9);
    return theme.glassBg;
}

void GlassBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Back to front: the tint, then the material, both in the panel's shape; no edge.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), radius);
    if (tint)
        painter.fillPath(shape, *tint);
    painter.fillPath(shape, materialColor());
}
