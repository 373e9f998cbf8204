#include "Menubar/DBusImage.h"
#include "Menubar/MenubarMetricGlyph.h"
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/MetricPopoverView.h"
#include "Menubar/StatsBarGeometry.h"
#include "Menubar/TrayInk.h"
#include "Menubar/TrayItem.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/TrayLettering.h"
#include "Menubar/TrayPixelFace.h"
#include "Shared/Preferences.h"

#include "MenubarRender.h"
#include "TrayPicture.h"
#include "MenubarTestDoubles.h"
#include "Support/MappedFontFiles.h"
#include "Support/TempHome.h"
#include "Theme/Appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

using Kind = MenubarMetricsStore::Kind;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(MenubarMetricFormat, TrayAndPopoverRates)
{
    const std::pair<std::optional<double>, const char*> tray[] = {
        {0.4, "0tk/s"}, {0.5, "1tk/s"}, {42.5, "43tk/s"}, {-3.0, "0tk/s"}, {9999.6, "10000tk/s"},
        {10000.0, "10.0ktk/s"}, {12345.0, "12.3ktk/s"}, {kInf, "\u2013"}, {kNaN, "\u2013"}, {std::nullopt, "\u2013"}};
    for (const auto& [value, text] : tray)
        EXPECT_EQ(MenubarMetricGlyph::formatTps(value), QString::fromUtf8(text)) << value.value_or(-99);

    const std::pair<std::optional<double>, const char*> popover[] = {
        {7.0, "7.0 tk/s"}, {42.26, "42.3 tk/s"}, {99.96, "100.0 tk/s"}, {100.0, "100 tk/s"},
        {1234.5, "1235 tk/s"}, {-1.0, "0.0 tk/s"}, {kInf, "\u2013"}, {std::nullopt, "\u2013"}};
    for (const auto& [value, text] : popover)
        EXPECT_EQ(MetricPopoverView::popoverTps(value), QString::fromUtf8(text)) << value.value_or(-99);
}

TEST(MenubarMetricFormat, BarLevelsAndSignatures)
{
    const std::pair<std::optional<double>, int> levels[] = {{0.5, 18}, {0.25, 9},  {1.7, 36},         {-0.2, 0},
                                                            {0.0, 0},  {1.0, 36},  {std::nullopt, -1}, {kNaN, -1}};
    for (const auto& [fraction, level] : levels)
        EXPECT_EQ(MenubarMetricGlyph::quantizedBarLevel(fraction), level) << fraction.value_or(-99);

    using Segments = QList<MenubarMetricGlyph::Segment>;
    EXPECT_EQ(MenubarMetricGlyph::barsSignature(Segments{{"CPU", 0.5}, {"GPU", std::nullopt}}),
              QStringLiteral("CPU:18|GPU:-1"));
    EXPECT_EQ(MenubarMetricGlyph::barsSignature({}), QString());
    // Where the tray tells its shade, the shade is part of the picture.
    EXPECT_EQ(MenubarMetricGlyph::barsSignature(Segments{{"CPU", 0.5}, {"GPU", std::nullopt}}, TrayShade::dark),
              QStringLiteral("CPU:18|GPU:-1|dark"));
    EXPECT_EQ(MenubarMetricGlyph::barsSignature({}, TrayShade::light), QStringLiteral("|light"));
    // 0.42 and 0.43 land on the same bar height.
    EXPECT_EQ(MenubarMetricGlyph::barsSignature(Segments{{"CPU", 0.42}}),
              MenubarMetricGlyph::barsSignature(Segments{{"CPU", 0.43}}));
}

MenubarStats activity(const QList<QList<std::optional<double>>>& prefill, const QList<QList<std::optional<double>>>& gen)
{
    MenubarStats stats;
    stats.activeModels = MenubarStats::ActiveModels{};
    for (qsizetype m = 0; m < std::max(prefill.size(), gen.size()); ++m) {
        MenubarStats::ActiveModel model;
        if (m < prefill.size()) {
            model.prefilling = QList<MenubarStats::PrefillProgress>{};
            for (auto speed : prefill[m])
            {
                MenubarStats::PrefillProgress progress;
                progress.speed = speed;
                model.prefilling->append(progress);
            }
        }
        if (m < gen.size()) {
            model.generating = QList<MenubarStats::GenerationProgress>{};
            for (auto rate : gen[m])
            {
                MenubarStats::GenerationProgress progress;
                progress.tokensPerSecond = rate;
                model.generating->append(progress);
            }
        }
        stats.activeModels->models.append(model);
    }
    return stats;
}

TEST(MenubarMetricsStore, LiveRatesSumEveryActiveRequest)
{
    EXPECT_FALSE(MenubarMetricsStore::liveRates(std::nullopt));
    EXPECT_FALSE(MenubarMetricsStore::liveRates(MenubarStats{}));
    EXPECT_EQ(MenubarMetricsStore::liveRates(activity({}, {})), (MetricRates{0.0, 0.0}));
    EXPECT_EQ(MenubarMetricsStore::liveRates(activity({{100.0, 50.0}, {}}, {{}, {30.0, std::nullopt}})),
              (MetricRates{150.0, 30.0}));
    EXPECT_EQ(MenubarMetricsStore::liveRates(activity({{-5.0, kNaN}}, {})), (MetricRates{0.0, 0.0}));
}

TEST(MenubarMetricsStore, SixtyOneRecordingsThenAFailedPoll)
{
    MenubarMetricsStore store;
    int rateSignals = 0;
    QObject::connect(&store, &MenubarMetricsStore::ratesChanged, [&] { ++rateSignals; });
    MenubarStats session;
    session.avgPrefillTps = 0;
    for (int i = 0; i < 61; ++i) {
        session.avgPrefillTps = double(i);  // no generation rate: its history gets 0
        store.update({true, activity({}, {{double(2 * i)}}), session, std::nullopt}, true);
    }
    EXPECT_TRUE(store.serverIsRunning());
    EXPECT_EQ(rateSignals, 61);
    const MenubarMetricsStore::Series average = store.history(Kind::average);
    ASSERT_EQ(average.promptTps.size(), 60);
    ASSERT_EQ(average.generationTps.size(), 60);
    EXPECT_EQ(average.promptTps.first(), 1);  // the first recording is gone
    EXPECT_EQ(average.promptTps.last(), 60);
    EXPECT_EQ(average.generationTps.last(), 0);
    EXPECT_EQ(store.rates(Kind::average), (MetricRates{60.0, std::nullopt}));
    EXPECT_EQ(store.history(Kind::live).generationTps.last(), 120);
    EXPECT_FALSE(store.rates(Kind::alltime));
    EXPECT_EQ(store.history(Kind::alltime).promptTps.size(), 60);  // recorded whether shown or not

    store.update({false, activity({}, {{5.0}}), session, session}, true);
    EXPECT_FALSE(store.serverIsRunning());
    EXPECT_TRUE(store.rates().isEmpty());
    for (Kind kind : MenubarMetricsStore::allKinds()) {
        EXPECT_EQ(store.history(kind).promptTps.last(), 0);
        EXPECT_EQ(store.history(kind).generationTps.last(), 0);
        EXPECT_EQ(store.history(kind).promptTps.size(), 60);
    }
    // The same empty reading again changes no rate.
    const int before = rateSignals;
    store.update({}, true);
    EXPECT_EQ(rateSignals, before);
}

TEST(MenubarMetricsStore, KindsByRawValue)
{
    for (Kind kind : MenubarMetricsStore::allKinds())
        EXPECT_EQ(MenubarMetricsStore::kind(MenubarMetricsStore::rawValue(kind)), kind);
    EXPECT_FALSE(MenubarMetricsStore::kind(QStringLiteral("Live")));
    EXPECT_EQ(MenubarMetricsStore::displayName(Kind::alltime), QStringLiteral("All Time"));
}

TEST(StatsBarGeometry, SparklinePoints)
{
    EXPECT_TRUE(StatsBarGeometry::sparkline({1}, 100, 22).isEmpty());
    EXPECT_TRUE(StatsBarGeometry::sparkline({1, 2}, 0, 22).isEmpty());
    const QList<QPointF> flat = StatsBarGeometry::sparkline(QList<double>(60, 0.0), 118, 22);
    ASSERT_EQ(flat.size(), 60);
    for (const QPointF& p : flat)
        EXPECT_DOUBLE_EQ(p.y(), 0.5 * (22 - 1.2) + 0.6);
    EXPECT_DOUBLE_EQ(flat.last().x(), 118);
    const QList<QPointF> fitted = StatsBarGeometry::sparkline({0, 10}, 100, 22);
    EXPECT_DOUBLE_EQ(fitted[0].y(), 22 - 0.6);
    EXPECT_DOUBLE_EQ(fitted[1].y(), (1 - 10 / 10.5) * (22 - 1.2) + 0.6);
    const QList<QPointF> domain = StatsBarGeometry::sparkline({0, 1}, 100, 26, std::pair(0.0, 1.0));
    EXPECT_DOUBLE_EQ(domain[0].y(), 26 - 0.6);
    EXPECT_DOUBLE_EQ(domain[1].y(), 0.6);
}

TEST(StatsBarGeometry, UsageAndSegmentedBars)
{
    const std::pair<double, double> fills[] = {{0, 4}, {-1, 4}, {kNaN, 4}, {0.5, 121}, {2, 242}};
    for (const auto& [fraction, width] : fills)
        EXPECT_DOUBLE_EQ(StatsBarGeometry::usageFill(242, fraction), width) << fraction;

    EXPECT_TRUE(StatsBarGeometry::segments(242, 0, {5, 5}).isEmpty());
    using Parts = QList<std::pair<double, double>>;
    const Parts two = StatsBarGeometry::segments(242, 10000, {5000, 5, 2000});  // 0.05% skipped, no gap for it
    ASSERT_EQ(two.size(), 2);
    EXPECT_DOUBLE_EQ(two[0].second, 121);
    EXPECT_DOUBLE_EQ(two[1].first, 122);
    EXPECT_DOUBLE_EQ(two[1].second, 48.4);
    EXPECT_EQ(StatsBarGeometry::segments(242, 1000, {5}), (Parts{{0, 2}}));  // 0.5%: 2 points, not 1.21
    EXPECT_TRUE(StatsBarGeometry::segments(242, 1000, {1}).isEmpty());      // a tenth of a percent: not drawn
}

// Whatever the application's appearance, every glyph reads on a light and on a dark panel.
TEST(MenubarMetricGlyph, SquareGlyphsReadOnLightAndDarkPanels)
{
    for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        const QString shade = scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const int dpr : {1, 2}) {
            const QList<QImage> glyphs = {
                MenubarMetricGlyph::image("LIV", "1234tk/s", "56tk/s", dpr),
                MenubarMetricGlyph::image("AVG", "12.3ktk/s", "9999tk/s", dpr),
                MenubarMetricGlyph::image("ALL", "\u2013", "\u2013", dpr),
                MenubarMetricGlyph::image("LIV", "7890tk/s", "0tk/s", dpr),
                MenubarMetricGlyph::barsImage({{"CPU", 0.42}, {"GPU", std::nullopt}, {"MEM", 0.8}}, dpr)};
            // At 1x a picture has a quarter of the pixels and its edges are one pixel wide.
            const double least = dpr == 2 ? 0.08 : 0.06;
            for (const QImage& glyph : glyphs) {
                EXPECT_EQ(glyph.size(), QSize(22 * dpr, 22 * dpr));
                // At 1x the rates, the bars and their initials are a mid grey, which stands out
                // by 3:1 from either panel, not by 40 % of the luminance range.
                const bool midGrey = dpr == 1;
                for (const QColor& panel : trayTestPanels())
                    EXPECT_GT(midGrey ? double(pixelsStandingOut(glyph, panel, 3)) / (22 * 22) : legibleShare(glyph, panel),
                              least) << panel.name().toStdString();
            }
            // At 1x the rates are whole pixels in a mid grey: whether each reads
            // as itself on either panel is CharactersOnPanels below. (At 2x the
            // strokes are wide beside their edge, and the share above covers them.)
            ASSERT_TRUE(trayPanelSheet(glyphs).save(
                menubarRenderDir() + QStringLiteral("/tray-metric-glyphs-app-%1%2.png").arg(shade, dpr == 2 ? "@2x" : "")));
        }
    }
    EXPECT_EQ(MenubarMetricGlyph::barsImage({}).size(), QSize(22, 22));
    // The unchanging part is painted once; each level still gets its own bars.
    const QImage low = MenubarMetricGlyph::barsImage({{"CPU", 0.1}, {"MEM", 0.5}}, 2);
    const QImage high = MenubarMetricGlyph::barsImage({{"CPU", 0.9}, {"MEM", 0.5}}, 2);
    EXPECT_NE(low, high);
    EXPECT_EQ(MenubarMetricGlyph::barsImage({{"CPU", 0.1}, {"MEM", 0.5}}, 2), low);
}

// A bar must read as its level on a light panel as on a dark one: what stands
// out from the panel by 3:1 in the bar's column grows with the level, and
// nothing does for an unknown figure (a track drawn as strongly as a level
// reads as a full bar).
struct BarPanel {
    QColor panel;
    int dpr;
    friend void PrintTo(const BarPanel& c, std::ostream* out) { *out << c.panel.name().toStdString() << '@' << c.dpr; }
};

class BarLevels : public testing::TestWithParam<BarPanel> {};

TEST_P(BarLevels, WhatStandsOutGrowsWithTheLevel)
{
    const BarPanel& c = GetParam();
    // The bar's column, above its initial.
    const int barBottom = 15 * c.dpr;
    const auto standing = [&](std::optional<double> level) {
        return pixelsStandingOut(MenubarMetricGlyph::barsImage({{"CPU", level}}, c.dpr), c.panel, 3, 0, barBottom);
    };
    const int unknown = standing(std::nullopt), empty = standing(0), half = standing(0.5), full = standing(1);
    EXPECT_EQ(unknown, 0);
    EXPECT_GT(empty, 0);
    EXPECT_GT(half, empty + 10 * c.dpr * c.dpr);
    EXPECT_GT(full, half + 10 * c.dpr * c.dpr);
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkPanels, BarLevels,
                         testing::Values(BarPanel{QColor(0xf0, 0xf0, 0xf0), 1}, BarPanel{QColor(0xf0, 0xf0, 0xf0), 2},
                                         BarPanel{QColor(0x20, 0x20, 0x20), 1}, BarPanel{QColor(0x20, 0x20, 0x20), 2}));

// What stands out from `panel` by 3:1 in `area` of the picture: what reads there.
QList<QList<bool>> standingOutIn(const QImage& picture, const QColor& panel, const QRect& area)
{
    const QList<QList<bool>> all = standingOut(picture, panel, 3);
    QList<QList<bool>> out;
    for (int y = area.top(); y <= area.bottom(); ++y)
        out << all[y].mid(area.left(), area.width());
    return out;
}

// At one pixel per point no digit may read as another (nor a "1" as the "I"
// of a tag, which CharactersOnPanels checks where the tag stands): where two
// stand in a rate, what reads on the panel (what stands out from it by 3:1)
// differs by at least `least` pixels,
// allowing for a shift. A bare stem with a small flag differed from the "I"
// by 6 pixels on a light panel and by 1 on a dark one; digits of strokes about
// three pixels wide read "8", "3" and "0" 2 to 7 pixels apart on a light panel
// and 0 to 2 on a dark one, where their thin strokes blurred into grey.
struct LookAlike {
    QString one, other;
    QColor panel;
    int least;
    friend void PrintTo(const LookAlike& c, std::ostream* out)
    {
        *out << c.one.toStdString() << '/' << c.other.toStdString() << " on " << c.panel.name().toStdString();
    }
};

class LookAlikes : public testing::TestWithParam<LookAlike> {};

TEST_P(LookAlikes, DifferAtOnePixelPerPoint)
{
    const LookAlike& c = GetParam();
    // The "P" row's numbers.
    const QRect numbers(5, 6, 17, 9);
    const auto reading = [&](const QString& value) {
        return standingOutIn(MenubarMetricGlyph::image("LIV", value, "0tk/s", 1), c.panel, numbers);
    };
    EXPECT_GE(shiftedDifference(reading(c.one), reading(c.other)), c.least);
}

INSTANTIATE_TEST_SUITE_P(RateDigits, LookAlikes,
                         testing::Values(LookAlike{"8", "3", QColor(0xf0, 0xf0, 0xf0), 6},
                                         LookAlike{"8", "3", QColor(0x20, 0x20, 0x20), 6},
                                         LookAlike{"8", "0", QColor(0xf0, 0xf0, 0xf0), 6},
                                         LookAlike{"8", "0", QColor(0x20, 0x20, 0x20), 6},
                                         LookAlike{"3", "0", QColor(0xf0, 0xf0, 0xf0), 6},
                                         LookAlike{"3", "0", QColor(0x20, 0x20, 0x20), 6}));

// No two digits at all read alike at one pixel per point, on either panel.
TEST(RateDigits, EveryTwoDigitsDifferAtOnePixelPerPoint)
{
    const QRect numbers(5, 6, 17, 9);
    for (const QColor& panel : {QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)})
        for (char a = '0'; a <= '9'; ++a)
            for (char b = char(a + 1); b <= '9'; ++b) {
                const auto reading = [&](char digit) {
                    return standingOutIn(MenubarMetricGlyph::image("LIV", QString(QLatin1Char(digit)), "0tk/s", 1),
                                         panel, numbers);
                };
                EXPECT_GE(shiftedDifference(reading(a), reading(b)), 4)
                    << a << '/' << b << " on " << panel.name().toStdString();
            }
}

// A character as rows of "#" (ink) and ".", trimmed to its ink.
using Mask = QStringList;

Mask trimmed(const Mask& rows)
{
    int top = int(rows.size()), bottom = -1, left = std::numeric_limits<int>::max(), right = -1;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            if (rows[y][x] == u'#') {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    Mask out;
    for (int y = top; y <= bottom; ++y)
        out << rows[y].mid(left, right - left + 1);
    return out;
}

// What stands out from `panel` by 3:1 in `area` of the glyph: what a user reads there.
Mask readIn(const QImage& glyph, const QColor& panel, const QRect& area)
{
    const QList<QList<bool>> out = standingOut(glyph, panel, 3);
    Mask rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QString row;
        for (int x = area.left(); x <= area.right(); ++x)
            row += out[y][x] ? u'#' : u'.';
        rows << row;
    }
    return trimmed(rows);
}

// The cells in which two characters differ, both set at their top left.
int mismatch(const Mask& a, const Mask& b)
{
    const auto at = [](const Mask& m, int x, int y) { return y < m.size() && x < m[y].size() && m[y][x] == u'#'; };
    int differing = 0;
    const int height = int(std::max(a.size(), b.size())), width = 6;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += at(a, x, y) != at(b, x, y);
    return differing;
}

// The faces a character of a rate glyph may be taken for: the digits, the
// letters of the tags and rows, and a "Y", which a "V" narrowed too early reads as.
QMap<QChar, Mask> readableFaces()
{
    QMap<QChar, Mask> faces;
    for (const QChar c : QStringLiteral("0123456789AGILPTV"))
        faces.insert(c, trimmed(TrayPixelFace::rows(c)));
    faces.insert(u'Y', Mask {"#...#", ".#.#.", "..#..", "..#..", "..#.."});
    return faces;
}

struct LightOrDarkPanel {
    QColor panel;
    friend void PrintTo(const LightOrDarkPanel& c, std::ostream* out) { *out << c.panel.name().toStdString(); }
};

class CharactersOnPanels : public testing::TestWithParam<LightOrDarkPanel> {};

// Where nothing tells the panel's shade, each digit and each letter of the
// tags and rows reads as itself at one pixel per point on a light panel as
// on a dark one: what stands out from the panel by 3:1 matches the
// character's own face better than any other. A light ink with a dark shadow
// read on the light panels by its shadow alone ("41" as "-1l", "AVG" as "AYG").
TEST_P(CharactersOnPanels, ReadAsThemselvesAtOnePixelPerPoint)
{
    const QColor panel = GetParam().panel;
    const QMap<QChar, Mask> faces = readableFaces();
    struct Shown {
        QChar character;
        QImage glyph;
        QRect area;
    };
    QList<Shown> shown;
    const QRect tagBand(0, 0, 22, 6), promptRow(0, 6, 22, 8), generationRow(0, 14, 22, 8);
    for (const QChar digit : QStringLiteral("0123456789"))
        shown.append({digit, MenubarMetricGlyph::image("LIV", QString(digit) + "tk/s", "0tk/s", 1),
                      promptRow.adjusted(6, 0, 0, 0)});
    for (const QChar letter : QStringLiteral("LIVAG"))
        shown.append({letter, MenubarMetricGlyph::image(QString(letter), "0tk/s", "0tk/s", 1), tagBand});
    const QImage rates = MenubarMetricGlyph::image("AVG", "0tk/s", "0tk/s", 1);
    shown.append({u'P', rates, QRect(0, 6, 5, 8)});
    shown.append({u'T', rates, QRect(0, 14, 5, 8)});
    for (const Shown& one : shown) {
        const Mask read = readIn(one.glyph, panel, one.area);
        const int own = mismatch(read, faces.value(one.character));
        for (auto other = faces.cbegin(); other != faces.cend(); ++other)
            if (other.key() != one.character) {
                EXPECT_LT(own, mismatch(read, other.value()))
                    << QString(one.character).toStdString() << " reads as " << QString(other.key()).toStdString()
                    << ": " << read.join(u'/').toStdString();
            }
    }
    QList<QImage> sheet;
    for (const Shown& one : shown)
        sheet << one.glyph;
    ASSERT_TRUE(trayPanelSheet(sheet).save(menubarRenderDir()
                                           + QStringLiteral("/tray-characters-1x-%1.png").arg(panel.name().mid(1))));
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkPanels, CharactersOnPanels,
                         testing::Values(LightOrDarkPanel {QColor(0xf0, 0xf0, 0xf0)},   // trayer --tint 0xf0f0f0
                                         LightOrDarkPanel {QColor(0xF6, 0xF5, 0xF4)},   // xfce4-panel, light
                                         LightOrDarkPanel {QColor(0xE6, 0xE6, 0xE6)},   // lxqt-panel, light
                                         LightOrDarkPanel {QColor(0x20, 0x20, 0x20)}));

struct GlyphCase {
    const char* name;
    std::function<QImage(qreal dpr)> draw;
    friend void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }
};

class GlyphSides : public testing::TestWithParam<GlyphCase> {};

// Panels that set their items edge to edge (xfce4-panel, trayer) would run
// one glyph into the next ("813P 813P"): the outermost device-pixel column
// at each side of every glyph is empty, at one and two pixels per point.
TEST_P(GlyphSides, OutermostColumnsAreEmpty)
{
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage glyph = GetParam().draw(dpr);
        ASSERT_EQ(glyph.width(), int(22 * dpr));
        for (const int x : {0, glyph.width() - 1})
            for (int y = 0; y < glyph.height(); ++y)
                ASSERT_EQ(qAlpha(glyph.pixel(x, y)), 0) << "column " << x << ", row " << y << " at " << dpr << "x";
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndBars, GlyphSides, testing::Values(
    GlyphCase {"WidestRates", [](qreal dpr) { return MenubarMetricGlyph::image("LIV", "8888tk/s", "9999tk/s", dpr); }},
    GlyphCase {"ThousandsRates", [](qreal dpr) { return MenubarMetricGlyph::image("ALL", "12.3ktk/s", "813tk/s", dpr); }},
    GlyphCase {"RatesOnLight", [](qreal dpr) {
        return MenubarMetricGlyph::image("AVG", "8888tk/s", "41tk/s", dpr, TrayShade::light); }},
    GlyphCase {"RatesOnDark", [](qreal dpr) {
        return MenubarMetricGlyph::image("AVG", "12.3ktk/s", "41tk/s", dpr, TrayShade::dark); }},
    GlyphCase {"OneBar", [](qreal dpr) { return MenubarMetricGlyph::barsImage({{"MEM", 1.0}}, dpr); }},
    GlyphCase {"ThreeBars", [](qreal dpr) {
        return MenubarMetricGlyph::barsImage({{"CPU", 1.0}, {"GPU", 1.0}, {"MEM", 1.0}}, dpr); }},
    GlyphCase {"ThreeBarsOnDark", [](qreal dpr) {
        return MenubarMetricGlyph::barsImage({{"CPU", 1.0}, {"GPU", 0.5}, {"MEM", 1.0}}, dpr, TrayShade::dark); }}),
    [](const testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

void drawInSystemFont()
{
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("42"));
}

// The tray idles all day with its glyphs redrawn as rates change; writing them
// never loads the fonts (their database, files and caches). Each case runs in
// a fresh process; the last shows that the check sees fonts being loaded.
TEST(MenubarMetricGlyph, DrawsWithoutLoadingAnyFont)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> draw;
        bool loadsFonts;
    };
    const QList<Case> cases = {
        {"rate glyphs",
         [] {
             for (const qreal dpr : {1.0, 2.0}) {
                 MenubarMetricGlyph::image("LIV", "1234tk/s", "56tk/s", dpr);
                 MenubarMetricGlyph::image("AVG", "12.3ktk/s", "\u2013", dpr);
             }
         },
         false},
        {"bar glyph", [] { MenubarMetricGlyph::barsImage({{"CPU", 0.42}, {"GPU", std::nullopt}, {"MEM", 0.8}}, 2); },
         false},
        {"text in a system font", drawInSystemFont, true},
    };
    for (const Case& one : cases)
        EXPECT_EXIT(
            {
                one.draw();
                std::exit(mappedFontFiles(FontMapping::facesAndLookupCaches).isEmpty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(one.loadsFonts ? 1 : 0), "")
            << one.name;
}

// Every character a glyph can write has strokes of its own.
TEST(MenubarMetricGlyph, WritesEveryCharacterOfItsTexts)
{
    QStringList texts = {QStringLiteral("P"), QStringLiteral("T")};
    for (const MenubarMetricItemsController::Spec& spec : MenubarMetricItemsController::specs())
        texts << QLatin1String(spec.tag);
    for (const double rate : {0.0, 1234567890.0, 9999.6, 12345.0, kNaN})
        texts << MenubarMetricGlyph::formatTps(rate).remove(QStringLiteral("tk/s"));
    texts << QStringLiteral("CGM");  // the initials of the system figures
    for (const QString& text : texts)
        EXPECT_TRUE(TrayLettering::covers(text)) << text.toStdString();
    EXPECT_FALSE(TrayLettering::covers(QStringLiteral("Q")));
}

class MetricItems : public ::testing::Test {
protected:

    void set(const char* key, bool on) { Preferences::shared().setValue(QLatin1String(key), on); }

    TempHome home;
    TraySwitchesOff switches;
    MenubarMetricsStore store;
    int settingsOpened = 0;
    int dashboardsOpened = 0;
    int willShow = 0;
    MenubarMetricItemsController items{store, [this] { ++settingsOpened; }, [this] { ++dashboardsOpened; }};
};

TEST_F(MetricItems, OneItemPerSwitchRedrawnOnlyWhenItsTextChanges)
{
    items.sync();
    EXPECT_FALSE(items.item(Kind::average));
    set("menubar.showAverageActivity", true);
    items.sync();
    TrayItem* average = items.item(Kind::average);
    ASSERT_TRUE(average);
    EXPECT_EQ(average->identity().id, QStringLiteral("vorn.metric.average"));
    EXPECT_EQ(items.signature(Kind::average), QStringLiteral("AVG|\u2013|\u2013"));
    EXPECT_EQ(average->toolTip(), QStringLiteral("Vorn \u00b7 Average Session \u00b7 PP \u2013 \u00b7 TG \u2013"));
    EXPECT_FALSE(average->icon().isNull());
    EXPECT_EQ(items.drawCount(), 1);
    items.sync();
    EXPECT_EQ(items.drawCount(), 1);

    MenubarStats session;
    session.avgPrefillTps = 41.6;
    session.avgGenerationTps = 12;
    store.update({true, std::nullopt, session, std::nullopt}, true);
    items.sync();
    EXPECT_EQ(items.drawCount(), 2);
    session.avgPrefillTps = 42.4;  // still 42tk/s
    store.update({true, std::nullopt, session, std::nullopt}, true);
    items.sync();
    EXPECT_EQ(items.drawCount(), 2);
    EXPECT_EQ(items.signature(Kind::average), QStringLiteral("AVG|42tk/s|12tk/s"));
    {
        // The glyph reads on any panel: a change of the application's appearance redraws nothing.
        Appearance dark(Appearance::Scheme::dark, false);
        items.sync();
        EXPECT_EQ(items.drawCount(), 2);
    }

    items.clicked(Kind::average);
    MenubarPopover* popover = items.popover(Kind::average);
    ASSERT_TRUE(popover && popover->isVisible());
    set("menubar.showAverageActivity", false);
    items.sync();
    EXPECT_FALSE(items.item(Kind::average));
}

TEST_F(MetricItems, OnePopoverAtATimeAndASecondClickClosesIt)
{
    set("showLiveActivityInMenuBar", true);
    set("menubar.showAverageActivity", true);
    items.setWillShowPopover([this] { ++willShow; });
    items.sync();
    items.clicked(Kind::average);
    EXPECT_TRUE(items.popover(Kind::average)->isVisible());
    items.clicked(Kind::live);
    EXPECT_FALSE(items.popover(Kind::average)->isVisible());
    EXPECT_TRUE(items.popover(Kind::live)->isVisible());
    EXPECT_EQ(willShow, 2);
    auto* view = qobject_cast<MetricPopoverView*>(items.popover(Kind::live)->content());
    ASSERT_TRUE(view);
    items.clicked(Kind::live);
    EXPECT_FALSE(items.popover(Kind::live)->isVisible());
    EXPECT_EQ(willShow, 2);
    EXPECT_FALSE(items.popover(Kind::live)->content());  // the view goes with the popover

    items.rebuild();
    EXPECT_TRUE(items.item(Kind::live) && items.item(Kind::average));
    EXPECT_TRUE(items.item(Kind::live)->isVisible());
    EXPECT_EQ(items.drawCount(), 4);  // drawn afresh
}

TEST_F(MetricItems, PopoverNotesAndButtons)
{
    EXPECT_EQ(MetricPopoverView::statusNote(Kind::average, store), QStringLiteral("Server is off"));
    store.update({true, std::nullopt, MenubarStats{}, std::nullopt}, true);
    EXPECT_EQ(MetricPopoverView::statusNote(Kind::live, store),
              QStringLiteral("Set an API key to enable live activity"));
    EXPECT_FALSE(MetricPopoverView::statusNote(Kind::average, store));
    EXPECT_FALSE(MetricPopoverView::statusNote(Kind::alltime, store));

    set("menubar.showAlltimeActivity", true);
    items.sync();
    items.clicked(Kind::alltime);
    auto* view = items.popover(Kind::alltime)->findChild<MetricPopoverView*>();
    ASSERT_TRUE(view);
    QList<QAbstractButton*> buttons = view->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons[1]->isEnabled());
    buttons[1]->click();
    EXPECT_EQ(dashboardsOpened, 1);
    EXPECT_FALSE(items.popover(Kind::alltime)->isVisible());
    store.update({}, false);
    items.clicked(Kind::alltime);
    view = items.popover(Kind::alltime)->findChild<MetricPopoverView*>();
    buttons = view->findChildren<QAbstractButton*>();
    EXPECT_FALSE(buttons[1]->isEnabled());  // the dashboard needs a running server
    buttons[0]->click();
    EXPECT_EQ(settingsOpened, 1);
}

TEST(MetricPopoverRender, EmptyAndBusy)
{
    for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        const QString shade = scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        MenubarMetricsStore empty;
        MetricPopoverView off(Kind::live, empty, {}, {});
        off.adjustSize();
        saveRender(off, QStringLiteral("tray-metric-popover-off-") + shade);

        MenubarMetricsStore busy;
        MenubarStats session;
        for (int i = 0; i < 60; ++i) {
            session.avgPrefillTps = 800 + 300 * std::sin(i / 6.0);
            session.avgGenerationTps = 40 + 12 * std::cos(i / 9.0);
            busy.update({true, std::nullopt, session, std::nullopt}, true);
        }
        MetricPopoverView running(Kind::average, busy, {}, {});
        running.adjustSize();
        saveRender(running, QStringLiteral("tray-metric-popover-busy-") + shade);
        EXPECT_EQ(running.width(), MetricPopoverView::panelWidth);
        EXPECT_GT(off.height(), running.height());  // the note takes a line of its own
    }
}

} // namespace

namespace {

// The picture a host draws at `pixels`: the one offered at that size, else
// the smallest larger one scaled down, as GNOME's top bar and Plasma's tray do.
QImage hostPicture(const QIcon& icon, int pixels)
{
    QList<DBusImage> offered = DBusImage::fromIcon(icon);
    std::sort(offered.begin(), offered.end(), [](const DBusImage& a, const DBusImage& b) { return a.width < b.width; });
    for (const DBusImage& picture : offered)
        if (picture.width >= pixels) {
            const QImage image = picture.toImage();
            return picture.width == pixels ? image
                                           : image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    return {};
}

// The luminance of each pixel of `picture` laid on `ground`, with `margin`
// pixels of the ground all round (the panel around the icon).
QList<QList<double>> luminances(const QImage& picture, const QColor& ground, int margin = 0)
{
    QImage padded(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawImage(margin, margin, picture);
    painter.end();
    const QImage laid = laidOn(padded, ground);
    QList<QList<double>> rows(laid.height(), QList<double>(laid.width()));
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            rows[y][x] = trayLuminance(laid.pixelColor(x, y));
    return rows;
}

// A digit's face on its own as the tray draws it: the three-by-six pixels in
// the mid grey that reads on any panel, laid on `ground`, with a pixel of
// ground all round.
QList<QList<double>> face(char digit, const QColor& ground)
{
    const QString text = QString(QLatin1Char(digit));
    QImage image(TrayPixelFace::width(text) + 2, TrayPixelFace::height + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TrayPixelFace::draw(painter, text, image.width() - 1, 1, TrayInk::solid());
    painter.end();
    return luminances(image, ground);
}

// How closely the picture shows `face` anywhere in it: the best correlation
// of its luminance with the face's at any place (1 where it is the face).
double bestMatch(const QList<QList<double>>& lum, const QList<QList<double>>& face)
{
    const int h = int(face.size()), w = int(face[0].size()), n = w * h;
    double faceSum = 0, faceSquares = 0;
    for (const QList<double>& row : face)
        for (const double v : row) {
            faceSum += v;
            faceSquares += v * v;
        }
    const double faceMean = faceSum / n, faceVariance = faceSquares / n - faceMean * faceMean;
    double best = -1;
    for (int top = 0; top + h <= int(lum.size()); ++top)
        for (int left = 0; left + w <= int(lum[0].size()); ++left) {
            double sum = 0, squares = 0, product = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double v = lum[top + y][left + x];
                    sum += v;
                    squares += v * v;
                    product += v * face[y][x];
                }
            const double mean = sum / n, variance = squares / n - mean * mean;
            if (variance < 1e-6)
                continue;
            best = std::max(best, (product / n - mean * faceMean) / std::sqrt(variance * faceVariance));
        }
    return best;
}

struct DigitCase {
    Kind kind;
    int pixels;
    QColor ground;
    friend void PrintTo(const DigitCase& c, std::ostream* out)
    {
        *out << MenubarMetricsStore::rawValue(c.kind).toStdString() << '@' << c.pixels << " on "
             << c.ground.name().toStdString();
    }
};

class MetricDigits : public MetricItems, public testing::WithParamInterface<DigitCase> {};

// As a host draws the item at 16 px (GNOME's top bar) and 22 px (Plasma's
// tray), on a black bar and on Breeze's light panel, no digit reads as
// another: what the picture shows matches its own face better than any other's.
TEST_P(MetricDigits, EachDigitReadsAsItself)
{
    const DigitCase& c = GetParam();
    for (const char* key : {"showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity"})
        set(key, true);
    QList<QImage> sheet;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const double rate = digit - '0';
        MenubarStats stats;
        stats.avgPrefillTps = stats.avgGenerationTps = rate;
        MenubarStats::PrefillProgress prefill;
        prefill.speed = rate;
        MenubarStats::GenerationProgress generation;
        generation.tokensPerSecond = rate;
        MenubarStats::ActiveModel model;
        model.prefilling = QList<MenubarStats::PrefillProgress>{prefill};
        model.generating = QList<MenubarStats::GenerationProgress>{generation};
        MenubarStats live;
        live.activeModels = MenubarStats::ActiveModels();
        live.activeModels->models = {model};
        store.update({true, live, stats, stats}, true);
        items.sync();
        ASSERT_TRUE(items.item(c.kind));
        ASSERT_EQ(items.item(c.kind)->toolTip().count(QStringLiteral("%1tk/s").arg(digit)), 2);
        const QImage shown = hostPicture(items.item(c.kind)->icon(), c.pixels);
        ASSERT_EQ(shown.size(), QSize(c.pixels, c.pixels));
        sheet << shown;
        const QList<QList<double>> lum = luminances(shown, c.ground, 2);
        const double own = bestMatch(lum, face(digit, c.ground));
        for (char other = '0'; other <= '9'; ++other)
            if (other != digit) {
                EXPECT_GT(own, bestMatch(lum, face(other, c.ground)) + 0.1) << digit << " reads as " << other;
            }
    }
    ASSERT_TRUE(trayPanelSheet(sheet).save(menubarRenderDir() + QStringLiteral("/tray-digits-%1-%2px.png")
                                                                    .arg(MenubarMetricsStore::rawValue(c.kind))
                                                                    .arg(c.pixels)));
}

QList<DigitCase> digitCases()
{
    QList<DigitCase> cases;
    for (const Kind kind : MenubarMetricsStore::allKinds())
        for (const int pixels : {16, 22})
            for (const QColor& ground : {QColor(0x00, 0x00, 0x00), QColor(0xCF, 0xD2, 0xD4)})
                cases.append({kind, pixels, ground});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ItemsSizesAndPanels, MetricDigits, testing::ValuesIn(digitCases()));

// A capital as a reader takes it at five pixels high, in the mid grey that
// reads on any panel, laid on `ground` with a pixel of ground all round.
QList<QList<double>> capitalFace(const Mask& rows, const QColor& ground)
{
    QImage image(int(rows[0].size()) + 2, int(rows.size()) + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            if (rows[y][x] == u'#')
                image.setPixelColor(x + 1, y + 1, TrayInk::solid());
    return luminances(image, ground);
}

struct InitialsPanel {
    QColor ground;
    friend void PrintTo(const InitialsPanel& c, std::ostream* out) { *out << c.ground.name().toStdString(); }
};

class SystemInitials : public testing::TestWithParam<InitialsPanel> {
protected:
    TempHome home;
    TraySwitchesOff switches;
    SystemMenubarItemsController items;
};

// As a host draws the system item at 22 px on panels dark and light (Breeze's
// #CFD2D4 among them), each figure's initial under its bar reads as itself:
// what the picture shows there matches its own letter better than the other
// two. A light ink with a dark edge read as its edge on light panels ("CGM" as "GGM").
TEST_P(SystemInitials, EachInitialReadsAsItself)
{
    const QColor ground = GetParam().ground;
    for (const char* key : {"menubar.showCPU", "menubar.showGPU", "menubar.showMemory"})
        Preferences::shared().setValue(QLatin1String(key), true);
    SystemStatsSnapshot snapshot;
    snapshot.cpuTotalUsage = 0.42;
    snapshot.gpuUsage = 0.07;
    snapshot.memory = {16ull << 30, 1ull << 30, 9ull << 30, 1ull << 30, 0};
    items.setLastSnapshot(snapshot);
    items.sync();
    ASSERT_TRUE(items.item());
    const QImage shown = hostPicture(items.item()->icon(), 22);
    ASSERT_EQ(shown.size(), QSize(22, 22));
    const QMap<QChar, Mask> letters = {{u'C', {".##", "#..", "#..", "#..", ".##"}},
                                       {u'G', {".##", "#..", "#.#", "#.#", ".##"}},
                                       {u'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}}};
    const QList<QList<double>> lum = luminances(shown, ground, 2);
    // Under each bar (three columns between side margins of 2 px, 2 px apart),
    // below the bars' 15 rows: seven pixels across, a letter with its ground.
    const auto band = [&](int column) {
        const double centre = 2 + (22 - 4 - 4) / 6.0 + column * ((22 - 4 - 4) / 3.0 + 2);
        const int left = int(std::lround(centre - 3.5)) + 2;  // the picture lies 2 px into `lum`
        QList<QList<double>> out;
        for (int y = 15 + 2; y < int(lum.size()); ++y)
            out << lum[y].mid(left, 7);
        return out;
    };
    const QString initials = QStringLiteral("CGM");
    for (int column = 0; column < 3; ++column) {
        const QChar initial = initials[column];
        const QList<QList<double>> read = band(column);
        const double own = bestMatch(read, capitalFace(letters.value(initial), ground));
        for (auto other = letters.cbegin(); other != letters.cend(); ++other)
            if (other.key() != initial) {
                EXPECT_GT(own, bestMatch(read, capitalFace(other.value(), ground)) + 0.1)
                    << QString(initial).toStdString() << " reads as " << QString(other.key()).toStdString();
            }
    }
    QImage laid = laidOn(shown, ground);
    ASSERT_TRUE(laid.scaled(22 * 8, 22 * 8).save(
        menubarRenderDir() + QStringLiteral("/tray-system-initials-22px-%1.png").arg(ground.name().mid(1))));
}

INSTANTIATE_TEST_SUITE_P(LightAndDarkPanels, SystemInitials,
                         testing::Values(InitialsPanel {QColor(0x00, 0x00, 0x00)},   // GNOME's top bar
                                         InitialsPanel {QColor(0xCF, 0xD2, 0xD4)},   // Plasma, Breeze light
                                         InitialsPanel {QColor(0xf0, 0xf0, 0xf0)},   // trayer --tint 0xf0f0f0
                                         InitialsPanel {QColor(0xF6, 0xF5, 0xF4)},   // xfce4-panel, light
                                         InitialsPanel {QColor(0xE6, 0xE6, 0xE6)},   // lxqt-panel, light
                                         InitialsPanel {QColor(0x20, 0x20, 0x20)}));

// Every metric and system item offers a picture made for each size panels draw.
TEST_F(MetricItems, EveryItemOffersItsPictureAt16And22Pixels)
{
    for (const char* key : {"showLiveActivityInMenuBar", "menubar.showAverageActivity", "menubar.showAlltimeActivity",
                            "menubar.showCPU", "menubar.showGPU", "menubar.showMemory"})
        set(key, true);
    items.sync();
    SystemMenubarItemsController system;
    system.sync();
    QList<TrayItem*> shown = {system.item()};
    for (const Kind kind : MenubarMetricsStore::allKinds())
        shown << items.item(kind);
    QList<QImage> pictures;
    for (TrayItem* item : shown) {
        ASSERT_TRUE(item);
        QList<int> sizes;
        for (const DBusImage& picture : DBusImage::fromIcon(item->icon())) {
            sizes << picture.width;
            pictures << picture.toImage();
        }
        EXPECT_TRUE(sizes.contains(16) && sizes.contains(22)) << item->identity().id.toStdString();
    }
    ASSERT_TRUE(trayPanelSheet(pictures).save(menubarRenderDir() + QStringLiteral("/tray-item-pictures-16-22.png")));
}

} // namespace
