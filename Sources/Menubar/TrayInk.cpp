#include "Menubar/TrayInk.h"

#include <QPainter>

#include <cmath>

QColor TrayInk::color(qreal opacity)
{
    QColor ink(0xF4, 0xF4, 0xF4);
    ink.setAlphaF(float(opacity));
    return ink;
}

QImage TrayInk::edged(const QImage& picture)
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
    // One device pixel of edge per point of the picture's scale.
    const int reach = std::max(1, int(std::lround(dpr)));
    painter.setOpacity(0.85);
    for (int dx = -reach; dx <= reach; dx += reach)
        for (int dy = -reach; dy <= reach; dy += reach)
            if (dx != 0 || dy != 0)
                painter.drawImage(QPoint(dx, dy), shadow);
    painter.setOpacity(1);
    painter.drawImage(QPoint(0, 0), ink);
    painter.end();
    out.setDevicePixelRatio(dpr);
    return out;
}
