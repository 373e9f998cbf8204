#include "Menubar/MenubarMetricGlyph.h"

#include "Menubar/TrayInk.h"
#include "Menubar/TrayLettering.h"
#include "Menubar/TrayPixelFace.h"

#include "Shared/CLocaleNumber.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <array>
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

constexpr qreal kRowHeight = (kSide - kTagHeight) / 2;

// The space kept empty at each side of a glyph, in logical pixels: one device
// pixel, so that items a panel sets edge to edge (xfce4-panel, trayer) do not
// run together, beyond the reach of the dark edge that light strokes get
// where the panel's shade is unknown.
qreal sideMargin(qreal devicePixelRatio, TrayShade shade)
{
    const int edge = shade == TrayShade::unknown ? std::max(1, int(std::lround(devicePixelRatio))) : 0;
    return (1 + edge) / devicePixelRatio;
}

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

// The rate glyph's two rows under its tag: the prompt rate, then the generation rate.
struct RateRow {
    const char* label;
    const QString& value;
    qreal top;
};

std::array<RateRow, 2> rateRows(const QString& p, const QString& t)
{
    return {RateRow {"P", p, kTagHeight}, RateRow {"T", t, kTagHeight + kRowHeight}};
}

// Whether `text` is a number the whole-pixel face writes: its capitals are for tags and labels.
bool isPixelNumber(const QString& text)
{
    return TrayPixelFace::covers(text) && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isUpper(); });
}

// The ink of the whole-pixel characters. Where the panel's shade is unknown
// they are the mid grey of a bar's level, without a shadow: over 3:1 from dark
// and light panels alike, where a light ink with a dark shadow read on a light
// panel only by its shadow, a shape of its own ("41" as "-1l").
QColor pixelInk(TrayShade shade, qreal opacity)
{
    return shade == TrayShade::unknown ? TrayInk::solid() : ink(shade, opacity);
}

// The rate glyph at one pixel per point: its tag, labels and numbers in whole
// pixels where the face has them and they fit; the rest in strokes, which
// keep the light ink and its shadow where the shade is unknown.
QImage pixelRates(const QString& tag, const QString& p, const QString& t, TrayShade shade)
{
    constexpr int left = 1, right = MenubarMetricGlyph::side - 1;  // an empty column at each side
    constexpr int labelWidth = 3, valueLeft = left + labelWidth + 1;
    QImage strokes = canvas(1);
    QImage pixels = canvas(1);
    QPainter stroked(&strokes);
    stroked.setRenderHint(QPainter::Antialiasing);
    QPainter painter(&pixels);
    if (TrayPixelFace::covers(tag) && TrayPixelFace::width(tag) <= right - left) {
        const int tagLeft = (MenubarMetricGlyph::side - TrayPixelFace::width(tag)) / 2;
        TrayPixelFace::draw(painter, tag, tagLeft + TrayPixelFace::width(tag), 0, pixelInk(shade, 0.85));
    } else {
        TrayLettering::draw(stroked, tag, QRectF(left, 0, right - 1 - left, kTagHeight), Qt::AlignHCenter, kTagStyle,
                            ink(shade, 0.85));
    }
    const int room = right - valueLeft;
    const bool inPixels = isPixelNumber(p) && isPixelNumber(t)
                          && std::max(TrayPixelFace::width(p), TrayPixelFace::width(t)) <= room;
    // Strokes leave a column more for their shadow; their round pen's overhang is cut at that edge.
    const int strokeRight = shade == TrayShade::unknown ? right - 1 : right;
    stroked.setClipRect(QRect(left, 0, strokeRight - left, MenubarMetricGlyph::side));
    const TrayLettering::Style valueStyle = fittedValueStyle(p, t, strokeRight - valueLeft);
    const std::array<RateRow, 2> rows = rateRows(p, t);
    for (const auto& row : rows) {
        const int numberTop = int(std::lround(row.top + (kRowHeight - TrayPixelFace::height) / 2));
        // The label stands on the numbers' baseline.
        TrayPixelFace::draw(painter, QLatin1String(row.label), left + labelWidth,
                            numberTop + TrayPixelFace::height - TrayPixelFace::capitalHeight, pixelInk(shade, 0.7));
        if (inPixels)
            TrayPixelFace::draw(painter, row.value, right, numberTop, pixelInk(shade, 0.95));
        else
            TrayLettering::draw(stroked, row.value, QRectF(valueLeft, row.top, strokeRight - valueLeft, kRowHeight),
                                Qt::AlignRight, valueStyle, ink(shade, 0.95));
    }
    stroked.end();
    painter.end();
    QImage image = shade == TrayShade::unknown ? TrayInk::lettered(strokes) : strokes;
    QPainter over(&image);
    over.drawImage(QPoint(0, 0), pixels);
    over.end();
    return image;
}

// The rate glyph on a screen of two pixels per point and more, in strokes.
QImage strokedRates(const QString& tag, const QString& p, const QString& t, qreal devicePixelRatio, TrayShade shade)
{
    const qreal margin = sideMargin(devicePixelRatio, shade);
    QImage image = canvas(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TrayLettering::draw(painter, tag, QRectF(margin, 0, kSide - 2 * margin, kTagHeight), Qt::AlignHCenter, kTagStyle,
                        ink(shade, 0.85));
    const qreal left = margin + valueLeft(), right = kSide - margin;
    const TrayLettering::Style valueStyle = fittedValueStyle(p, t, right - left);
    const std::array<RateRow, 2> rows = rateRows(p, t);
    for (const auto& row : rows) {
        TrayLettering::draw(painter, QLatin1String(row.label), QRectF(margin, row.top, valueLeft(), kRowHeight),
                            Qt::AlignLeft, kLabelStyle, ink(shade, 0.7));
        TrayLettering::draw(painter, row.value, QRectF(left, row.top, right - left, kRowHeight), Qt::AlignRight,
                            valueStyle, ink(shade, 0.95));
    }
    painter.end();
    // In the tray's own shade the ink reads by itself; elsewhere the light ink needs its edge.
    return shade == TrayShade::unknown ? TrayInk::lettered(image) : image;
}

constexpr int kSmall = MenubarMetricGlyph::smallSide;

// A number of the small glyph: in whole pixels where it fits, "12.3k" as
// "12k" where only that fits.
QString smallNumber(const QString& number, int room)
{
    if (!isPixelNumber(number) || TrayPixelFace::width(number) <= room || !number.endsWith(u'k'))
        return number;
    return QString::number(std::llround(number.chopped(1).toDouble())) + u'k';
}

// The small glyph: the prompt rate over the generation rate, right-aligned,
// with room for their shadow below and to the right.
QImage smallRates(const QString& p, const QString& t, qreal devicePixelRatio, TrayShade shade)
{
    // At one pixel per point the whole-pixel numbers go without a shadow, as in the rate glyph.
    const bool plainPixels = devicePixelRatio < 1.5;
    QImage image = canvas(devicePixelRatio, kSmall);
    QImage pixels = canvas(devicePixelRatio, kSmall);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainter plain(&pixels);
    const int right = kSmall - 1;
    const struct {
        const QString& value;
        int top;
    } rows[] = {{p, 1}, {t, kSmall / 2 + 1}};
    for (const auto& row : rows) {
        const QString number = smallNumber(row.value, right);
        if (isPixelNumber(number) && TrayPixelFace::width(number) <= right)
            TrayPixelFace::draw(plainPixels ? plain : painter, number, right, row.top,
                                plainPixels ? pixelInk(shade, 0.95) : ink(shade, 0.95));
        else
            TrayLettering::draw(painter, number, QRectF(0, row.top, right, TrayPixelFace::height), Qt::AlignRight,
                                fittedValueStyle(number, number, right), ink(shade, 0.95));
    }
    painter.end();
    plain.end();
    QImage out = shade == TrayShade::unknown ? TrayInk::lettered(image) : image;
    QPainter over(&out);
    over.drawImage(QPoint(0, 0), pixels);
    over.end();
    return out;
}

} // namespace

QImage MenubarMetricGlyph::image(const QString& tag, const QString& promptValue, const QString& generationValue,
                                 qreal devicePixelRatio, TrayShade shade, int square)
{
    const QString p = numberPart(promptValue), t = numberPart(generationValue);
    if (square == smallSide)
        return smallRates(p, t, devicePixelRatio, shade);
    return devicePixelRatio < 1.5 ? pixelRates(tag, p, t, shade) : strokedRates(tag, p, t, devicePixelRatio, shade);
}

namespace {

struct BarColumn {
    QRectF track;  // the bar's full height
    QRectF tag;    // the initial under it
};

// The small glyph has no initials: the bars take its whole height.
qreal tagHeight(int square) { return square == kSmall ? 0 : kTagHeight; }

// The bars side by side between the glyph's empty side columns.
QList<BarColumn> barColumns(qsizetype n, int square, qreal margin)
{
    const qreal column = (square - 2 * margin - kBarGap * qreal(n - 1)) / qreal(n);
    const qreal barWidth = std::min(kBarWidthMax, column);
    const qreal barHeight = square - tagHeight(square) - (square == kSmall ? 0 : 0.5);
    QList<BarColumn> columns;
    for (qsizetype i = 0; i < n; ++i) {
        const qreal left = margin + qreal(i) * (column + kBarGap);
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

// Whether the initials go in whole pixels: at one pixel per point, where
// strokes with a dark edge read on a light panel by their edge ("CGM" as "GGM").
bool pixelInitials(const QList<MenubarMetricGlyph::Segment>& segments, qreal devicePixelRatio, int square)
{
    return devicePixelRatio < 1.5 && square != kSmall
           && std::all_of(segments.cbegin(), segments.cend(),
                          [](const MenubarMetricGlyph::Segment& segment) { return TrayPixelFace::covers(segment.tag.left(1)); });
}

// Each initial in whole pixels, centred under its bar, in the last rows but one.
void drawPixelInitials(QPainter& painter, const QList<MenubarMetricGlyph::Segment>& segments,
                       const QList<BarColumn>& columns, TrayShade shade, int square)
{
    const int top = square - 1 - TrayPixelFace::capitalHeight;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString initial = segments[i].tag.left(1);
        const int width = TrayPixelFace::width(initial);
        const int left = int(std::lround(columns[i].track.center().x() - width / 2.0));
        TrayPixelFace::draw(painter, initial, left + width, top, pixelInk(shade, 0.85));
    }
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
    const QList<BarColumn> columns = barColumns(segments.size(), square, sideMargin(devicePixelRatio, shade));
    const bool wholePixels = pixelInitials(segments, devicePixelRatio, square);
    for (qsizetype i = 0; square != kSmall && !wholePixels && i < segments.size(); ++i)
        TrayLettering::draw(lettering, segments[i].tag.left(1), columns[i].tag, Qt::AlignHCenter, kInitialStyle,
                            ink(shade, 0.85));
    lettering.end();
    QImage image = shade == TrayShade::unknown ? TrayInk::edged(initials) : initials;
    QPainter painter(&image);
    if (wholePixels)
        drawPixelInitials(painter, segments, columns, shade, square);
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
    const QList<BarColumn> columns = barColumns(segments.size(), square, sideMargin(devicePixelRatio, shade));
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
