/*
 * Computes bar and sparkline positions as plain numbers, without painting.
 */
#include "Menubar/StatsBarGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

double StatsBarGeometry::usageFill(double width, double fraction)
{
    // clamp would let NaN through, so non-finite input counts as empty.
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return std::max(4.0, width * share);
}

QList<std::pair<double, double>> StatsBarGeometry::segments(double width, quint64 total, const QList<quint64>& bytes)
{
    QList<std::pair<double, double>> drawn;
    if (total == 0)
        return drawn;
    double left = 0;
    for (quint64 part : bytes) {
        const double ratio = double(part) / double(total);
        // Parts up to a thousandth are dropped and take no gap. With width 200 and total 1000,
        // parts 500, 1 and 300 give {0, 100} and {101, 60}.
        if (ratio <= 0.001)
            continue;
        const double segment = std::max(2.0, width * ratio);
        drawn.append({left, segment});
        left += segment + 1;
    }
    return drawn;
}

QList<QPointF> StatsBarGeometry::sparkline(const QList<double>& values, double width, double height,
                                           std::optional<std::pair<double, double>> domain)
{
    QList<QPointF> points;
    // A single value would divide by n - 1 = 0 below.
    if (values.size() < 2 || width <= 0 || height <= 0)
        return points;
    double low = 0, span = 0;
    if (domain) {
        low = domain->first;
        span = domain->second - domain->first;
    } else {
        const auto [smallest, largest] = std::minmax_element(values.cbegin(), values.cend());
        low = *smallest;
        span = (*largest - *smallest) * 1.05;
    }
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Zero is the top edge. A flat series has no span to divide by and runs through the
        // middle.
        const double f = span <= std::numeric_limits<double>::epsilon() ? 0.5 : 1 - (values[i] - low) / span;
        // Insets by half the 1.2 line: at height 22, y runs from 0.6 to 21.4 for values within the
        // range.
        points.append({double(i) * width / double(n - 1), f * (height - 1.2) + 0.6});
    }
    return points;
}
