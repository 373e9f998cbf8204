/*
 * Draws short texts as stroked vector paths instead of font glyphs. A table of paths on a ten-unit
 * grid is built at the first lookup and then reused. Measuring and drawing step through the text
 * with the same two helpers, letterWidth and advanceAfter, so a width measured beforehand matches
 * where the ink lands. To fit a text, a caller takes a cap height from fittedCapHeight, puts it in
 * the Style and passes that to draw, which neither shrinks nor clips.
 */
#include "Menubar/TrayLettering.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Strokes on a grid where the centre line of a capital runs from y 0 (top) to
// y 10 (baseline); `width` is the centre line's extent across.
struct Letter {
    QPainterPath path;
    qreal width = 0;
};

constexpr qreal kUnits = 10;
constexpr qreal kDigitWidth = 6;
// The space between two letters, as a share of the cap height.
constexpr qreal kGap = 0.17;

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// Zero degrees is at three o'clock and positive sweeps run counter-clockwise. Without the move to
// the arc's start, arcTo would draw a line to it from the origin.
QPainterPath arc(const QRectF& oval, qreal startDegrees, qreal sweepDegrees)
{
    QPainterPath path;
    path.arcMoveTo(oval, startDegrees);
    path.arcTo(oval, startDegrees, sweepDegrees);
    return path;
}

QPainterPath joined(std::initializer_list<QPainterPath> parts)
{
    QPainterPath path;
    for (const QPainterPath& part : parts)
        path.addPath(part);
    return path;
}

QPainterPath digit(char c)
{
    switch (c) {
    case '0': {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 6, 10), 3, 3);
        return path;
    }
    case '1':
        // With a foot and a long flag: at one pixel per point a bare stem
        // with a small flag reads as a capital I ("813" as "8I3").
        return joined({polyline({{0.6, 2.8}, {3.6, 0}, {3.6, 10}}), polyline({{1, 10}, {6, 10}})});
    case '2': {
        QPainterPath path = arc(QRectF(0, 0, 6, 6.2), 155, -200);
        path.lineTo(0, 10);
        path.lineTo(6, 10);
        return path;
    }
    case '3': {
        QPainterPath path = polyline({{0.4, 0}, {5.4, 0}, {2.4, 4}});
        // arcTo first draws a line to the arc's start, so the start has to meet the last point:
        // 100 degrees on this oval is about (2.42, 3.95), next to (2.4, 4).
        path.arcTo(QRectF(-0.1, 3.9, 6.1, 6.1), 100, -250);
        return path;
    }
    case '4': return polyline({{4.4, 10}, {4.4, 0}, {0, 6.8}, {6, 6.8}});
    case '5': {
        QPainterPath path = polyline({{5.6, 0}, {0.8, 0}, {0.6, 4.6}});
        path.arcTo(QRectF(-0.1, 3.5, 6.1, 6.5), 140, -290);
        return path;
    }
    case '6': {
        // The stem follows a taller oval down to 180 degrees, which is (0, 7), the leftmost point
        // of the bowl added next, so the two join smoothly. The 9 is the same figure turned half
        // round, joining at (6, 3).
        QPainterPath path = arc(QRectF(0, 0, 6, 14), 62, 118);
        path.addEllipse(QRectF(0, 4, 6, 6));
        return path;
    }
    case '7': return polyline({{0, 0}, {6, 0}, {2, 10}});
    case '8': {
        QPainterPath path;
        path.addEllipse(QRectF(0.5, 0, 5, 4.6));
        path.addEllipse(QRectF(0, 4.6, 6, 5.4));
        return path;
    }
    case '9': {
        QPainterPath path = arc(QRectF(0, -4, 6, 14), -118, 118);
        path.addEllipse(QRectF(0, 0, 6, 6));
        return path;
    }
    }
    return {};
}

QHash<QChar, Letter> buildLetters()
{
    QHash<QChar, Letter> letters;
    for (char c = '0'; c <= '9'; ++c)
        letters.insert(QLatin1Char(c), {digit(c), kDigitWidth});
    // A stroke of a tenth of a unit, which the pen's round caps turn into a dot. Its width can be
    // 0, like that of the I, because letterWidth adds the pen.
    letters.insert(QLatin1Char('.'), {polyline({{0, 9.9}, {0, 10}}), 0});
    letters.insert(QLatin1Char('k'), {joined({polyline({{0, 0}, {0, 10}}), polyline({{4.6, 3.2}, {0, 7.4}}),
                                              polyline({{1.6, 6}, {4.8, 10}})}),
                                      4.8});
    letters.insert(QChar(0x2013), {polyline({{0, 6.2}, {5, 6.2}}), 5});
    letters.insert(QLatin1Char('A'), {joined({polyline({{0, 10}, {3.5, 0}, {7, 10}}), polyline({{1.2, 6.6}, {5.8, 6.6}})}),
                                      7});
    letters.insert(QLatin1Char('C'), {arc(QRectF(0, 0, 6.8, 10), 50, 260), 6.8});
    {
        // The C's bowl with a spur up its right side and a bar into it.
        const QRectF bowl(0, 0, 7.2, 10);
        QPainterPath g = arc(bowl, 50, 280);
        g.lineTo(bowl.right() - 0.2, 5.6);
        g.lineTo(3.9, 5.6);
        letters.insert(QLatin1Char('G'), {g, 7.2});
    }
    letters.insert(QLatin1Char('I'), {polyline({{0, 0}, {0, 10}}), 0});
    letters.insert(QLatin1Char('L'), {polyline({{0, 0}, {0, 10}, {5.4, 10}}), 5.4});
    letters.insert(QLatin1Char('M'), {polyline({{0, 10}, {0.3, 0}, {4, 8}, {7.7, 0}, {8, 10}}), 8});
    {
        QPainterPath p = polyline({{0, 10}, {0, 0}, {3.2, 0}});
        p.arcTo(QRectF(0.4, 0, 5.6, 5.6), 90, -180);
        p.lineTo(0, 5.6);
        letters.insert(QLatin1Char('P'), {p, 6});
    }
    letters.insert(QLatin1Char('T'), {joined({polyline({{0, 0}, {6.6, 0}}), polyline({{3.3, 0}, {3.3, 10}})}), 6.6});
    letters.insert(QLatin1Char('V'), {polyline({{0, 0}, {3.5, 10}, {7, 0}}), 7});
    return letters;
}

const QHash<QChar, Letter>& letters()
{
    static const QHash<QChar, Letter> table = buildLetters();
    return table;
}

qreal pen(const TrayLettering::Style& style)
{
    return style.capHeight * style.weight;
}

// How far across one unit of the grid goes.
qreal unitWidth(const TrayLettering::Style& style)
{
    // Half the pen sticks out beyond the centre line on each side, so one pen width comes off
    // first. At cap height 10 and weight 0.2 the pen is 2 and a unit 0.8: ten units and the pen
    // make 10 again, and a digit is 6 × 0.8 + 2 = 6.8 wide.
    return (style.capHeight - pen(style)) / kUnits;
}

qreal letterWidth(QChar c, const TrayLettering::Style& style)
{
    const auto found = letters().constFind(c);
    // A character without strokes takes a digit's width, in measuring and in drawing alike.
    const qreal units = found == letters().cend() ? kDigitWidth : found->width;
    return units * unitWidth(style) + pen(style);
}

qreal advanceAfter(const TrayLettering::Style& style)
{
    return style.capHeight * kGap + style.tracking;
}

qreal snapped(qreal value, qreal dpr)
{
    return std::round(value * dpr) / dpr;
}

} // namespace

bool TrayLettering::covers(const QString& text)
{
    for (const QChar c : text)
        if (!letters().contains(c))
            return false;
    return true;
}

qreal TrayLettering::width(const QString& text, const Style& style)
{
    qreal total = 0;
    for (const QChar c : text)
        total += letterWidth(c, style) + advanceAfter(style);
    return text.isEmpty() ? 0 : total - advanceAfter(style);
}

qreal TrayLettering::fittedCapHeight(const QString& text, Style style, qreal width, qreal limit)
{
    // Every width grows with the cap height but for the tracking, which is fixed.
    style.capHeight = limit;
    const qreal atLimit = TrayLettering::width(text, style);
    const qreal fixed = style.tracking * qreal(std::max<qsizetype>(0, text.size() - 1));
    if (atLimit <= width || atLimit <= fixed)
        return limit;
    // What is left after the tracking is proportional to the cap height, so one division gives the
    // answer. "88" at limit 10, weight 0.2 and tracking 1 is 16.3 wide, 1 of it fixed; a width of
    // 8.65 gives 10 × 7.65 / 15.3 = 5. A width below the tracking gives 0.
    return limit * std::max<qreal>(0, width - fixed) / (atLimit - fixed);
}

void TrayLettering::draw(QPainter& painter, const QString& text, const QRectF& box, Qt::Alignment alignment,
                         const Style& style, const QColor& color)
{
    const qreal textWidth = width(text, style);
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - textWidth;
    else if (alignment & Qt::AlignHCenter)
        x = box.center().x() - textWidth / 2;
    // Top and baseline on whole device pixels, so the bars of the letters are
    // crisp; across, the letters keep their even spacing.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const qreal top = snapped(box.center().y() - style.capHeight / 2, dpr);
    // At least one device pixel. Only the height is rounded; the stroke and the widths keep
    // style.capHeight, so the text stays as wide as it was measured. At a ratio of 1.5, a cap
    // height of 5 is 7.5 pixels and is drawn as 8.
    const qreal capHeight = std::max(snapped(style.capHeight, dpr), 1 / dpr);
    const qreal stroke = pen(style);
    QPen ink(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const QChar c : text) {
        if (const auto found = letters().constFind(c); found != letters().cend()) {
            QTransform place;
            // The path is scaled first and moved second. The half stroke puts the outer edge of
            // the ink, not its centre line, on x and top.
            place.translate(x + stroke / 2, top + stroke / 2);
            place.scale(unitWidth(style), (capHeight - stroke) / kUnits);
            // The path is mapped rather than the painter scaled, as a scaled painter would stretch
            // the pen too.
            painter.strokePath(place.map(found->path), ink);
        }
        x += letterWidth(c, style) + advanceAfter(style);
    }
}
