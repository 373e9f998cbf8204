#pragma once

#include <QList>
#include <QPointF>

#include <optional>
#include <utility>

// The measures of the statistics cards' bars and sparklines, apart from their
// painting so they can be checked exactly.
class StatsBarGeometry {
public:
    // A usage bar's fill: the share of `width`, clamped to 0…1, never under 4 points.
    static double usageFill(double width, double fraction);
    // The drawn parts of a segmented bar: (left, width) of every segment above a
    // tenth of a percent of `total`, 1 point apart, each at least 2 points wide.
    static QList<std::pair<double, double>> segments(double width, quint64 total, const QList<quint64>& bytes);
    // The points of a sparkline in a canvas of `width` × `height` (y downwards):
    // none below two values or without room; fitted to the values with 5%
    // headroom unless a domain is given; a flat series runs through the middle.
    static QList<QPointF> sparkline(const QList<double>& values, double width, double height,
                                    std::optional<std::pair<double, double>> domain = std::nullopt);
};
