#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded rectangle with continuous (smoothed) corners: the curvature eases in
// along the edges instead of starting abruptly as with circular arcs.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
// A capsule: fully rounded ends along the shorter side.
QPainterPath capsule(const QRectF& rect);
