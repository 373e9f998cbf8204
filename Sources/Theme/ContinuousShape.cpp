#include "Theme/ContinuousShape.h"

#include <algorithm>
#include <cmath>

namespace {

// How far from its corner a smoothed corner starts: 1.28 radii, limited so
// that two corners never overlap on a short side.
qreal cornerExtent(const QRectF& rect, qreal radius)
{
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2.0);
    return std::min(r * 1.28, std::min(rect.width(), rect.height()) / 2.0);
}

}

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal e = cornerExtent(rect, radius);
    const qreal k = 0.64; // how far the control points pull towards the corner
    const qreal l = rect.left(), t = rect.top(), ri = rect.right(), b = rect.bottom();
    path.moveTo(l + e, t);
    path.lineTo(ri - e, t);
    path.cubicTo(ri - e + e * k, t, ri, t + e - e * k, ri, t + e);
    path.lineTo(ri, b - e);
    path.cubicTo(ri, b - e + e * k, ri - e + e * k, b, ri - e, b);
    path.lineTo(l + e, b);
    path.cubicTo(l + e - e * k, b, l, b - e + e * k, l, b - e);
    path.lineTo(l, t + e);
    path.cubicTo(l, t + e - e * k, l + e - e * k, t, l + e, t);
    path.closeSubpath();
    return path;
}

QRegion continuousRoundedRectCore(const QRect& rect, qreal radius, int inset)
{
    if (rect.isEmpty())
        return {};
    const int corner = std::max(inset, int(std::ceil(cornerExtent(QRectF(rect), radius))));
    // A cross: the full height between the corners across, the full width between them down.
    return QRegion(rect.adjusted(corner, inset, -corner, -inset)) | QRegion(rect.adjusted(inset, corner, -inset, -corner));
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const qreal r = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, r, r);
    return path;
}
