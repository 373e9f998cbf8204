/*
 * Strokes a series as a line over a fading fill. StatsBarGeometry turns the values into points
 * relative to the rectangle's corner, and the painter is moved there for the drawing and restored
 * afterwards.
 */
#include "Menubar/MetricSparkline.h"

#include "Menubar/StatsBarGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void MetricSparkline::paint(QPainter& painter, const QRectF& rect, const QList<double>& values, const QColor& color,
                            std::optional<std::pair<double, double>> domain)
{
    const QList<QPointF> points = StatsBarGeometry::sparkline(values, rect.width(), rect.height(), domain);
    // Fewer than two values or an empty rectangle give no points, and first() needs one.
    if (points.isEmpty())
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    // Copied before closing, so the stroke follows only the readings and not the area's sides and
    // base.
    QPainterPath area = line;
    area.lineTo(rect.width(), rect.height());
    area.lineTo(0, rect.height());
    area.closeSubpath();
    QLinearGradient fade(0, 0, 0, rect.height());
    QColor top = color;
    top.setAlphaF(0.25f);
    QColor bottom = color;
    bottom.setAlphaF(0);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    painter.fillPath(area, fade);
    QPen pen(color, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}
