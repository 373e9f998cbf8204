/*
 * Paints a filled rounded shape and, over it, an optional line along the inside of its edge. The
 * setters only store values and ask for a repaint; paintEvent reads them later.
 */
#include "AppView/Screens/ModelSettings/ProfileSurface.h"

#include "Theme/ContinuousShape.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

ProfileSurface::ProfileSurface(ThemeColor fill, ThemeColor border, qreal radius, QWidget* parent)
    : QWidget(parent)
    , fill(std::move(fill))
    , border(std::move(border))
    , radius(radius)
{
}

void ProfileSurface::setColors(ThemeColor newFill, ThemeColor newBorder)
{
    fill = std::move(newFill);
    border = std::move(newBorder);
    update();
}

void ProfileSurface::setOutline(qreal width, qreal on, qreal off)
{
    outlineWidth = width;
    dashOn = on;
    dashOff = off;
    update();
}

void ProfileSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    const QRectF box = QRectF(rect());
    const QPainterPath shape = radius > 0 ? continuousRoundedRect(box, radius) : capsule(box);
    painter.fillPath(shape, fill(theme));
    if (outlineWidth <= 0)
        return;
    // The line lies inside the shape, as an inner stroke.
    const qreal inset = outlineWidth / 2;
    // A stroke straddles its path, so the path moves in by half the width: a 0.5 line runs 0.25
    // inside the box.
    const QRectF inner = box.adjusted(inset, inset, -inset, -inset);
    QPen pen(border(theme), outlineWidth);
    // QPen counts dashes in pen widths, not points: 4 on and 2 off at width 0.5 become 8 and 4.
    if (dashOn > 0 && dashOff > 0)
        pen.setDashPattern({dashOn / outlineWidth, dashOff / outlineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(radius > 0 ? continuousRoundedRect(inner, std::max<qreal>(0, radius - inset)) : capsule(inner));
}
