#include "Menubar/TrayInk.h"

#include <QPainter>

#include <cmath>

QColor TrayInk::color(qreal opacity)
{
    QColor ink(0xF4, 0xF4, 0xF4);
    ink.setAlphaF(float(opacity));
    return ink;
}

QColor TrayInk::on(TrayShade shade, qreal opacity)
{
    QColor ink = shade == TrayShade::dark ? QColor(Qt::white) : QColor(Qt::black);
    ink.setAlphaF(float(opacity));
    return ink;
}

QColor TrayInk::solid()
{
    return QColor(0x7A, 0x7A, 0x7A);
}

QColor TrayInk::guide()
{
    QColor grey = solid();
    grey.setAlphaF(0.6F);
    return grey;
}

namespace {

// `picture` over copies of its shape in the edge colour, one at each offset.
QImage overShadows(const QImage& picture, const QList<QPoint>& offsets, qreal opacity)
{
    const qreal dpr = picture.devicePixelRatio();
    // Composed pixel for pixel; the scale goes back on at the end.
    QImage ink = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ink.setDevicePixelRatio(1);
    QImage shadow = ink.copy();
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), QColor(0x1A, 0x1A, 0x1A));
    }
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setOpacity(opacity);
    for (const QPoint& offset : offsets)
        painter.drawImage(offset, shadow);
    painter.setOpacity(1);
    painter.drawImage(QPoint(0, 0), ink);
    painter.end();
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace

QImage TrayInk::edged(const QImage& picture)
{
    // One device pixel of edge per point of the picture's scale.
    const int reach = std::max(1, int(std::lround(picture.devicePixelRatio())));
    QList<QPoint> around;
    for (int dx = -reach; dx <= reach; dx += reach)
        for (int dy = -reach; dy <= reach; dy += reach)
            if (dx != 0 || dy != 0)
                around.append(QPoint(dx, dy));
    return overShadows(picture, around, 0.85);
}

QImage TrayInk::lettered(const QImage& picture)
{
    if (picture.devicePixelRatio() >= 1.5)
        return edged(picture);
    // At one pixel per point a letter's stroke is about a pixel wide: an edge
    // all round makes a blot three pixels wide that fills the small counters
    // on a light panel ("4" reads "@"). A shadow down and to the right is the
    // letter's own shape again, dark, so it reads there as the light ink
    // reads on a dark panel.
    return overShadows(picture, {QPoint(1, 0), QPoint(1, 1), QPoint(0, 1)}, 1);
}
