#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

class QPainter;

// The small area-and-line chart of the metric popovers and system cards: the
// line in `color`, 1.2 points wide, over a fill that fades from a quarter of
// the colour at the top to nothing at the bottom.
class MetricSparkline {
public:
    static void paint(QPainter& painter, const QRectF& rect, const QList<double>& values, const QColor& color,
                      std::optional<std::pair<double, double>> domain = std::nullopt);
};
