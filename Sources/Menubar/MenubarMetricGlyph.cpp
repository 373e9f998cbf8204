#include "Menubar/MenubarMetricGlyph.h"

#include "Menubar/TrayInk.h"
#include "Menubar/TrayLettering.h"
#include "Menubar/TrayPixelNumbers.h"

#include "Shared/CLocaleNumber.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

constexpr qreal kSide = MenubarMetricGlyph::side;
constexpr qreal kTagHeight = 6.5;
constexpr qreal kBarWidthMax = 8;
constexpr qreal kBarGap = 2;
constexpr qreal kBarRadius = 2;
constexpr qreal kMinimumFill = 1.5;

QColor ink(TrayShade shade, qreal opacity)
{
    return shade == TrayShade::unknown ? TrayInk::color(opacity) : TrayInk::on(shade, opacity);
}

QImage canvas(qreal dpr, int square = MenubarMetricGlyph::side)
{
    const int pixels = int(std::ceil(square * dpr));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The number part of a tray rate ("1234tk/s" → "1234", "12.3ktk/s" → "12.3k").
QString numberPart(const QString& rate)
{
    return rate.endsWith(QLatin1String("tk/s")) ? rate.chopped(4) : rate;
}

// The letters of a six-point bold face, the numbers of an eight-and-a-half-point medium one.
constexpr TrayLettering::Style kTagStyle {4.6, 0.26, 1.2};
constexpr TrayLettering::Style kLabelStyle {4.8, 0.28, 0};
constexpr TrayLettering::Style kValueStyle {6.2, 0.2, 0};
constexpr TrayLettering::Style kInitialStyle {5.4, 0.24, 0};

qreal valueLeft() { return TrayLettering::width(QStringLiteral("P"), kLabelStyle) + 2.8; }

// Where the numbers end: at one pixel per point their shadow takes the last pixel.
qreal valueRight(qreal dpr) { return dpr < 1.5 ? kSide - 1 : kSide; }

constexpr qreal kRowHeight = (kSide - kTagHeight) / 2;

// Both rows in one size: the one in which the wider number fits, and never
// larger than four digits allow, so the glyph keeps still as rates change.
TrayLettering::Style fittedValueStyle(const QString& p, const QString& t, qreal room)
{
    const qreal sample = TrayLettering::fittedCapHeight(QStringLiteral("9999"), kValueStyle, room, kValueStyle.capHeight);
    TrayLettering::Style style = kValueStyle;
    style.capHeight = std::min(TrayLettering::fittedCapHeight(p, kValueStyle, room, sample),
                               TrayLettering::fittedCapHeight(t, kValueStyle, room, sample));
    return style;
}

// At one pixel per point both numbers are written in whole pixels where both
// are in that face and fit; larger numbers keep the strokes, fitted.
bool writesInPixels(const QString& p, const QString& t, qreal right, qreal devicePixelRatio)
{
    const int room = int(right) - int(valueLeft());
    return devicePixelRatio < 1.5 && TrayPixelNumbers::covers(p) && TrayPixelNumbers::covers(t)
           && std::max(TrayPixelNumbers::width(p), TrayPixelNumbers::width(t)) <= room;
}

constexpr int kSmall = MenubarMetricGlyph::smallSide;

// A number of the small glyph: in whole pixels where it fits, "12.3k" as
// "12k" where only that fits.
QString smallNumber(const QString& number, int room)
{
    if (!TrayPixelNumbers::covers(number) || TrayPixelNumbers::width(number) <= room || !number.endsWith(u'k'))
        return number;
    return QString::number(std::llround(number.chopped(1).toDouble())) + u'k';
}

// The small glyph: the prompt rate over the generation rate, right-aligned,
// with room for their shadow below and to the right.
QImage smallRates(const QString& p, const QString& t, qreal devicePixelRatio, TrayShade shade)
{
    QImage image = canvas(devicePixelRatio, kSmall);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int right = kSmall - 1;
    const struct {
        const QString& value;
        int top;
    } rows[] = {{p, 1}, {t, kSmall / 2 + 1}};
    for (const auto& row : rows) {
        const QString number = smallNumber(row.value, right);
        if (TrayPixelNumbers::covers(number) && TrayPixelNumbers::width(number) <= right)
            TrayPixelNumbers::draw(painter, number, right, row.top, ink(shade, 0.95));
        else
            TrayLettering::draw(painter, number, QRectF(0, row.top, right, TrayPixelNumbers::height), Qt::AlignRight,
                                fittedValueStyle(number, number, right), ink(shade, 0.95));
    }
    painter.end();
    return shade == TrayShade::unknown ? TrayInk::lettered(image) : image;
}

} // namespace

QImage MenubarMetricGlyph::image(const QString& tag, const QString& promptValue, const QString& generationValue,
                                 qreal devicePixelRatio, TrayShade shade, int square)
{
    if (square == smallSide)
        return smallRates(numberPart(promptValue), numberPart(generationValue), devicePixelRatio, shade);
    QImage image = canvas(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TrayLettering::draw(painter, tag, QRectF(0, 0, kSide, kTagHeight), Qt::AlignHCenter, kTagStyle, ink(shade, 0.85));
    const QString p = numberPart(promptValue), t = numberPart(generationValue);
    const qreal right = valueRight(devicePixelRatio);
    const bool inPixels = writesInPixels(p, t, right, devicePixelRatio);
    const TrayLettering::Style valueStyle = fittedValueStyle(p, t, right - valueLeft());
    const struct {
        const char* label;
        const QString& value;
        qreal top;
    } rows[] = {{"P", p, kTagHeight}, {"T", t, kTagHeight + kRowHeight}};
    for (const auto& row : rows) {
        TrayLettering::draw(painter, QLatin1String(row.label), QRectF(0, row.top, valueLeft(), kRowHeight),
                            Qt::AlignLeft, kLabelStyle, ink(shade, 0.7));
        if (inPixels)
            TrayPixelNumbers::draw(painter, row.value, int(right),
                                   int(std::lround(row.top + (kRowHeight - TrayPixelNumbers::height) / 2)),
                                   ink(shade, 0.95));
        else
            TrayLettering::draw(painter, row.value, QRectF(valueLeft(), row.top, right - valueLeft(), kRowHeight),
                                Qt::AlignRight, valueStyle, ink(shade, 0.95));
    }
    painter.end();
    // In the tray's own shade the ink reads by itself; elsewhere the light ink needs its shadow.
    return shade == TrayShade::unknown ? TrayInk::lettered(image) : image;
}

namespace {

struct BarColumn {
    QRectF track;  // the bar's full height
    QRectF tag;    // the initial under it
};

// The small glyph has no initials: the bars take its whole height.
qreal tagHeight(int square) { return square == kSmall ? 0 : kTagHeight; }

QList<BarColumn> barColumns(qsizetype n, int square)
{
    const qreal column = (square - kBarGap * qreal(n - 1)) / qreal(n);
    const qreal barWidth = std::min(kBarWidthMax, column);
    const qreal barHeight = square - tagHeight(square) - (square == kSmall ? 0 : 0.5);
    QList<BarColumn> columns;
    for (qsizetype i = 0; i < n; ++i) {
        const qreal left = qreal(i) * (column + kBarGap);
        columns.append({QRectF(left + (column - barWidth) / 2, 0, barWidth, barHeight),
                        QRectF(left - 2, square - tagHeight(square), column + 4, tagHeight(square))});
    }
    return columns;
}

// The tracks where nothing tells the panel's shade: only outlined, faintly,
// since on a light panel a filled track outweighs a light level and the bar
// reads upside down.
void outlineTracks(QPainter& painter, const QList<BarColumn>& columns, qreal devicePixelRatio)
{
    const qreal hairline = 1 / devicePixelRatio;
    painter.setPen(QPen(TrayInk::guide(), hairline));
    for (const BarColumn& column : columns)
        painter.drawRoundedRect(column.track.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2),
                                kBarRadius, kBarRadius);
}

// The tracks in the tray's own ink, faint enough never to read as a level.
void fillTracks(QPainter& painter, const QList<BarColumn>& columns, TrayShade shade)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink(shade, 0.18));
    for (const BarColumn& column : columns)
        painter.drawRoundedRect(column.track, kBarRadius, kBarRadius);
}

// The tracks and initials, which change only with the figures shown and the
// panel's shade: painted once, not on every sample.
QImage barsBackdrop(const QList<MenubarMetricGlyph::Segment>& segments, qreal devicePixelRatio, TrayShade shade,
                    int square)
{
    static QHash<QString, QImage> painted;
    QString key = QString::number(square) + u'@' + QString::number(devicePixelRatio)
                  + MenubarMetricGlyph::shadeSignature(shade);
    for (const MenubarMetricGlyph::Segment& segment : segments)
        key += u'|' + segment.tag.left(1);
    if (const auto found = painted.constFind(key); found != painted.cend())
        return *found;
    QImage initials = canvas(devicePixelRatio, square);
    QPainter lettering(&initials);
    lettering.setRenderHint(QPainter::Antialiasing);
    const QList<BarColumn> columns = barColumns(segments.size(), square);
    for (qsizetype i = 0; square != kSmall && i < segments.size(); ++i)
        TrayLettering::draw(lettering, segments[i].tag.left(1), columns[i].tag, Qt::AlignHCenter, kInitialStyle,
                            ink(shade, 0.85));
    lettering.end();
    QImage image = shade == TrayShade::unknown ? TrayInk::edged(initials) : initials;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (shade == TrayShade::unknown)
        outlineTracks(painter, columns, devicePixelRatio);
    else
        fillTracks(painter, columns, shade);
    painter.end();
    if (painted.size() > 16)
        painted.clear();  // theme and screen changes are rare; never let it grow
    painted.insert(key, image);
    return image;
}

} // namespace

QImage MenubarMetricGlyph::barsImage(const QList<Segment>& segments, qreal devicePixelRatio, TrayShade shade,
                                     int square)
{
    if (segments.isEmpty())
        return canvas(devicePixelRatio, square);
    QImage image = barsBackdrop(segments, devicePixelRatio, shade, square).copy();
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<BarColumn> columns = barColumns(segments.size(), square);
    const QColor levelInk = shade == TrayShade::unknown ? TrayInk::solid() : ink(shade, 0.9);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const int level = quantizedBarLevel(segments[i].fraction);
        if (level < 0)
            continue;
        const QRectF& track = columns[i].track;
        const qreal fill = std::max(level * track.height() / barLevels, kMinimumFill);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(track.left(), track.bottom() - fill, track.width(), fill),
                           std::min(kBarRadius, fill / 2), std::min(kBarRadius, fill / 2));
        painter.fillPath(bar, levelInk);
    }
    painter.end();
    return image;
}

QIcon MenubarMetricGlyph::icon(const std::function<QImage(int, qreal)>& draw)
{
    // Every size in the icon crosses the session bus again on each redraw:
    // the two squares panels draw, and their doubles only on a screen that uses them.
    QList<qreal> ratios = {1};
    if (iconPixelRatio() > 1)
        ratios << iconPixelRatio();
    QIcon icon;
    for (const qreal ratio : ratios)
        for (const int square : {smallSide, side}) {
            QImage image = draw(square, ratio);
            image.setDevicePixelRatio(1);  // hosts pick the pixmap by its pixel size
            icon.addPixmap(QPixmap::fromImage(image));
        }
    return icon;
}

qreal MenubarMetricGlyph::iconPixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::max<qreal>(1, std::ceil(screen ? screen->devicePixelRatio() : 1));
}

QString MenubarMetricGlyph::formatTps(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("\u2013");
    const double rate = std::max(0.0, *value);
    if (rate >= 10000)
        return cLocaleFixed(rate / 1000, 1) + QStringLiteral("ktk/s");
    return QString::number(std::llround(rate)) + QStringLiteral("tk/s");
}

int MenubarMetricGlyph::quantizedBarLevel(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return -1;
    if (*fraction < 0)
        return 0;
    return int(std::lround(std::min(*fraction, 1.0) * barLevels));
}

QString MenubarMetricGlyph::barsSignature(const QList<Segment>& segments, TrayShade shade)
{
    QStringList parts;
    for (const Segment& segment : segments)
        parts << segment.tag + QLatin1Char(':') + QString::number(quantizedBarLevel(segment.fraction));
    return parts.join(QLatin1Char('|')) + shadeSignature(shade);
}

QString MenubarMetricGlyph::shadeSignature(TrayShade shade)
{
    switch (shade) {
    case TrayShade::dark: return QStringLiteral("|dark");
    case TrayShade::light: return QStringLiteral("|light");
    case TrayShade::unknown: break;
    }
    return {};
}
