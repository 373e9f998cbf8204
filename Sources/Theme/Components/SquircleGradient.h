#pragma once

#include <QColor>
#include <QList>

// The named two-stop gradients of icon tiles, top stop first. Fixed sRGB colours:
// the tiles look the same in every appearance.
struct SquircleGradient {
    static const QList<QColor>& server();
    static const QList<QColor>& performance();
    static const QList<QColor>& models();
    static const QList<QColor>& downloads();
    static const QList<QColor>& quantization();
    static const QList<QColor>& update();
};
