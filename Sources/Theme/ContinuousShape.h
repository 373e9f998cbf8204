#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

// A rounded rectangle with continuous (smoothed) corners: the curvature eases in
// along the edges instead of starting abruptly as with circular arcs.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
// What of such a rectangle lies clear of its corners and at least `inset`
// pixels in from its sides: every pixel of it wholly inside the shape.
QRegion continuousRoundedRectCore(const QRect& rect, qreal radius, int inset);
// A capsule: fully rounded ends along the shorter side.
QPainterPath capsule(const QRectF& rect);
