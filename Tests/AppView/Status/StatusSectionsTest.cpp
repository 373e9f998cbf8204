// The Status screen's sections from plain records: the tiles' values, the
// runtime cache rows and buttons with their byte figures, the active models'
// badges, and the labels of the system rows (one gigabyte is 2^30 bytes).
#include "AppView/Screens/Status/ActiveNowList.h"
#include "AppView/Screens/Status/AverageSpeedTilesRow.h"
#include "AppView/Screens/Status/GpuMemoryTrailing.h"
#include "AppView/Screens/Status/RuntimeCacheSection.h"
#include "AppView/Screens/Status/StatTilesRow.h"
#include "AppView/Screens/Status/SystemRamTrailing.h"
#include "AppView/Screens/Status/ThermalTrailing.h"
#include "Shared/Preferences.h"
#include "Support/TempHome.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/CountFormat.h"
#include "Theme/VORNThemeBinder.h"
#include "Theme/ThemeText.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The text that the sections show for a figure the server has not given, as distinct from a real
// zero.
const QString dash = QStringLiteral("\u2014");

// The fixed sizes belong to texts checked below: 3 * 1,048,576 bytes reads "3.0 MB" and 512 reads
// "512 B". An empty optional stands for a field missing from the reply.
RuntimeCacheDTO cacheWith(std::optional<qint64> hotMax, std::optional<qint64> hotEntries, qint64 files = 3)
{
    RuntimeCacheDTO cache;
    cache.totalNumFiles = files;
    cache.totalSizeBytes = 3 * 1'048'576;
    cache.hotCacheMaxBytes = hotMax;
    cache.hotCacheSizeBytes = 512;
    cache.hotCacheEntries = hotEntries;
    return cache;
}

// isVisibleTo() tells whether a row would show if its section were shown, so hidden rows are
// skipped even though these tests never show the section. Rows without a label are left out.
QStringList rowLabels(const QWidget& section)
{
    QStringList labels;
    for (const Row* row : section.findChildren<Row*>())
        if (row->labelText() && row->isVisibleTo(&section))
            labels << row->labelText()->text();
    return labels;
}

// Keeps missing and zero apart: an empty optional is a field the server left out, which the badge
// must treat like false or zero.
ActiveModelDTO model(std::optional<bool> loading, std::optional<qint64> active, std::optional<qint64> waiting)
{
    ActiveModelDTO made;
    made.id = QStringLiteral("m");
    made.isLoading = loading;
    made.activeRequests = active;
    made.waitingRequests = waiting;
    return made;
}

}

TEST(StatusSections, FormatsByteCountsWithOneDecimalUpToGigabytes)
{
    // Units change at powers of 1024, and plain bytes have no decimal. Negative counts read as
    // zero. Gigabytes are the last step, so 5 * 2^40 bytes is 5120.0 GB.
    const std::pair<qint64, const char*> table[] = {
        {-5, "0 B"},          {0, "0 B"},          {1023, "1023 B"},       {1024, "1.0 KB"},
        {1'048'576, "1.0 MB"}, {1'073'741'824, "1.0 GB"}, {5'497'558'138'880LL, "5120.0 GB"},
    };
    for (const auto& [bytes, text] : table)
        EXPECT_EQ(formatByteCount(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(StatusSections, TheRuntimeCacheShowsTheMemoryTierOnlyWithAMaximum)
{
    // Built without callbacks and without a record, the state before the first reply: the SSD rows
    // are there with dashes and the button is off.
    RuntimeCacheSection section({}, {});
    EXPECT_EQ(rowLabels(section), (QStringList{"Cache Files", "Total Size"}));
    EXPECT_EQ(RuntimeCacheSection::fileCountText(section.cache()), dash);
    EXPECT_EQ(RuntimeCacheSection::totalSizeText(section.cache()), dash);
    EXPECT_FALSE(RuntimeCacheSection::subtitleText(section.cache()));
    EXPECT_EQ(section.clearHotButton(), nullptr);
    EXPECT_FALSE(section.clearSsdButton()->isEnabled());

    // A maximum of 0 means that the memory tier is off, so its rows and button stay away even with
    // 7 entries reported. The three files enable the SSD button.
    section.setCache(cacheWith(0, 7));
    EXPECT_EQ(rowLabels(section), (QStringList{"Cache Files", "Total Size"}));
    EXPECT_EQ(section.clearHotButton(), nullptr);
    EXPECT_TRUE(section.clearSsdButton()->isEnabled());

    // Now the tier has a maximum but no entries: its rows appear, and its button exists but is
    // disabled.
    section.setCache(cacheWith(4 * 1'073'741'824LL, 0));
    EXPECT_EQ(rowLabels(section), (QStringList{"Memory Cache", "Memory Entries", "Cache Files", "Total Size"}));
    EXPECT_EQ(RuntimeCacheSection::memoryEntriesText(section.cache()), QStringLiteral("Entries: 0"));
    EXPECT_EQ(RuntimeCacheSection::memoryGaugeText(section.cache()), QStringLiteral("512 B / 4.0 GB"));
    EXPECT_EQ(RuntimeCacheSection::totalSizeText(section.cache()), QStringLiteral("3.0 MB"));
    ASSERT_NE(section.clearHotButton(), nullptr);
    EXPECT_FALSE(section.clearHotButton()->isEnabled());

    // The reverse case, two entries and no files, shows that each button follows its own count.
    section.setCache(cacheWith(4 * 1'073'741'824LL, 2, 0));
    EXPECT_TRUE(section.clearHotButton()->isEnabled());
    EXPECT_FALSE(section.clearSsdButton()->isEnabled());
}

TEST(StatusSections, TheRuntimeCacheNamesBlockSizesAndWarnsOfAMissingFolder)
{
    RuntimeCacheDTO cache = cacheWith(std::nullopt, std::nullopt);
    cache.effectiveBlockSizes = QList<qint64>{256, 512};
    EXPECT_EQ(RuntimeCacheSection::subtitleText(cache), QStringLiteral("Block size · 256 · 512"));
    // An empty list of sizes is treated like a missing one, so no subtitle with a bare "Block
    // size" appears.
    cache.effectiveBlockSizes = QList<qint64>{};
    EXPECT_FALSE(RuntimeCacheSection::subtitleText(cache));

    RuntimeCacheSection section({}, {});
    // An empty folder name gives no "Location" row. Once a folder is named the row appears, and
    // the unavailable flag adds the warning to it.
    cache.ssdCacheDir = QString();
    section.setCache(cache);
    EXPECT_FALSE(rowLabels(section).contains(QStringLiteral("Location")));
    cache.ssdCacheDir = QStringLiteral("/media/fast/vorn-cache");
    cache.ssdCacheUnavailable = true;
    section.setCache(cache);
    const Row* location = nullptr;
    for (const Row* row : section.findChildren<Row*>())
        if (row->labelText() && row->labelText()->text() == QLatin1String("Location"))
            location = row;
    ASSERT_NE(location, nullptr);
    ASSERT_NE(location->warningText(), nullptr);
    EXPECT_TRUE(location->warningText()->text().startsWith(QStringLiteral("SSD cache is off")));
}

TEST(StatusSections, TheClearButtonsOnlyCallBack)
{
    int ssd = 0, hot = 0;
    RuntimeCacheSection section([&] { ++ssd; }, [&] { ++hot; });
    // One file tier and one entry in a tier with a maximum are enough to enable both buttons;
    // click() does nothing on a disabled one.
    section.setCache(cacheWith(1024, 1));
    section.clearSsdButton()->click();
    section.clearHotButton()->click();
    // One call each, to its own callback: the section leaves the confirmation and the request to
    // whoever passed the callbacks in.
    EXPECT_EQ(ssd, 1);
    EXPECT_EQ(hot, 1);
}

TEST(StatusSections, BadgesFollowLoadingThenGeneratingThenWaiting)
{
    const VORNTheme& theme = vornTheme();
    // Each row also sets the next weaker condition where it can: loading wins over 2 active
    // requests, and 1 active request wins over 3 waiting. With no field given, the model counts as
    // loaded.
    const struct {
        ActiveModelDTO model;
        StatusPill::Status badge;
    } table[] = {
        {model(true, 2, 0), StatusPill::Status::starting()},
        {model(std::nullopt, 1, 3), StatusPill::Status::custom(theme.greenDot, "Generating", true)},
        {model(false, 0, 3), StatusPill::Status::custom(theme.amberDot, "Waiting", true)},
        {model(std::nullopt, std::nullopt, std::nullopt), StatusPill::Status::custom(theme.textTertiary, "Loaded", true)},
    };
    for (const auto& row : table)
        EXPECT_TRUE(ActiveNowList::modelStateBadge(row.model, theme) == row.badge);
}

TEST(StatusSections, TheActiveListShowsOneRowPerModelOrTheIdleLine)
{
    ActiveNowList list;
    // The idle line is the list's one text while it has no models, which is why the count is
    // checked first.
    const QList<ThemeText*> idle = list.findChildren<ThemeText*>();
    ASSERT_EQ(idle.size(), 1);
    EXPECT_EQ(idle.first()->text(), QStringLiteral("Server idle — no models loaded"));

    ActiveModelDTO first = model(false, 1, 0), second = model(false, 0, 0);
    first.id = QStringLiteral("alpha");
    first.estimatedSizeFormatted = QStringLiteral("4.2 GB");
    second.id = QStringLiteral("beta");
    list.setModels({first, second});
    // Objects released with deleteLater() stay children until their deferred delete is delivered,
    // and no event loop runs here. Without this line the idle text would be among the texts
    // collected below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the idle group is gone
    QStringList seen;
    // The last row is marked as such, so the expectation covers both the order of the models and
    // where the group ends.
    for (const Row* row : list.findChildren<Row*>())
        seen << row->labelText()->text() + (row->isLast() ? " (last)" : "");
    EXPECT_EQ(seen, (QStringList{"alpha", "beta (last)"}));
    QStringList sizes;
    // Once the model names are taken out, the size texts remain. The second model has no formatted
    // size and shows the dash.
    for (const ThemeText* text : list.findChildren<ThemeText*>())
        if (!text->text().isEmpty() && text->text() != QLatin1String("alpha") && text->text() != QLatin1String("beta"))
            sizes << text->text();
    EXPECT_EQ(sizes, (QStringList{"4.2 GB", dash}));
}

TEST(StatusSections, SystemMemoryLabelsCountGigabytesOf2To30Bytes)
{
    EXPECT_EQ(GpuMemoryTrailing::labelText(8'589'934'592LL, 17'179'869'184LL), QStringLiteral("8.0 / 16.0 GB"));
    EXPECT_EQ(SystemRamTrailing::labelText(8'589'934'592ULL, 17'179'869'184ULL), QStringLiteral("8.0 / 16.0 GB"));
    // A negative count is shown as 0.0 and a maximum of zero is still a figure, while a missing
    // half turns the whole label into a dash.
    EXPECT_EQ(GpuMemoryTrailing::labelText(-4, 0), QStringLiteral("0.0 / 0.0 GB"));
    EXPECT_EQ(GpuMemoryTrailing::labelText(1, std::nullopt), dash);
    EXPECT_EQ(SystemRamTrailing::labelText(std::nullopt, 1024), dash);

    StatsDTO stats;
    // Without a record, without a maximum or with a maximum of 0 the fraction is 0, so there is
    // never a division by zero.
    EXPECT_EQ(GpuMemoryTrailing::fillFraction(std::nullopt), 0);
    stats.activeModels.modelMemoryUsed = 3;
    EXPECT_EQ(GpuMemoryTrailing::fillFraction(stats), 0);
    stats.activeModels.modelMemoryMax = 0;
    EXPECT_EQ(GpuMemoryTrailing::fillFraction(stats), 0);
    stats.activeModels.modelMemoryMax = 2;
    // 3 / 2 is passed on as 1.5: this function does not cap the fraction, so code that draws it
    // has to expect more than 1.
    EXPECT_EQ(GpuMemoryTrailing::fillFraction(stats), 1.5);
    EXPECT_EQ(SystemRamTrailing::fillFraction(5, 0), 0);
    EXPECT_EQ(SystemRamTrailing::fillFraction(1, 4), 0.25);
    GpuMemoryTrailing empty;
    EXPECT_EQ(empty.text(), dash);
    EXPECT_EQ(empty.fraction(), 0);
}

TEST(StatusSections, ThermalLevelsTakeTheirColours)
{
    const VORNTheme& theme = vornTheme();
    // color() returns a function of the theme, so the colour is looked up when it is applied and
    // can follow a change of theme. Fair and serious share amber.
    EXPECT_EQ(ThermalTrailing::color(ThermalSeverity::nominal)(theme), theme.greenDot);
    EXPECT_EQ(ThermalTrailing::color(ThermalSeverity::fair)(theme), theme.amberDot);
    EXPECT_EQ(ThermalTrailing::color(ThermalSeverity::serious)(theme), theme.amberDot);
    EXPECT_EQ(ThermalTrailing::color(ThermalSeverity::critical)(theme), theme.redDot);
    ThermalTrailing trailing;
    trailing.setState(ThermalSeverity::critical);
    EXPECT_EQ(trailing.text(), QStringLiteral("Critical"));
}

TEST(StatusSections, TilesFormatTheirFiguresAndFollowTheNumberScale)
{
    // In place before the preferences are used, since this test writes the number scale setting.
    TempHome home;
    EXPECT_EQ(StatTilesRow::values(std::nullopt), (QStringList{dash, dash, dash}));
    EXPECT_EQ(AverageSpeedTilesRow::values(std::nullopt), (QStringList{dash, dash}));
    StatsDTO stats;
    stats.totalPromptTokens = 12;
    stats.totalCachedTokens = 1'234'567;
    stats.cacheEfficiency = 87.26;
    stats.avgPrefillTps = 512.04;
    stats.avgGenerationTps = 0;
    // One decimal throughout: 512.04 becomes 512.0, and a speed of zero is shown as a figure and
    // not as a dash.
    EXPECT_EQ(AverageSpeedTilesRow::values(stats), (QStringList{"512.0 tok/s", "0.0 tok/s"}));
    const QLocale locale;
    // 87.26 rounds to 87.3. With no scale set, large counts are compact, while 12 stays as it is.
    EXPECT_EQ(StatTilesRow::values(stats),
              (QStringList{"12", CountFormat::compact(1'234'567, locale), "87.3%"}));
    // The scale is read when the values are made, so the same record gives the exact count from
    // the next call on.
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("exact"));
    EXPECT_EQ(StatTilesRow::values(stats).value(1), CountFormat::exact(1'234'567, locale));
    stats.cacheEfficiency = 100;
    EXPECT_EQ(StatTilesRow::values(stats).value(2), QStringLiteral("100.0%"));
    // An unknown setting falls back to the compact form instead of keeping the exact one chosen
    // before.
    Preferences::shared().setValue(QStringLiteral("VORNNumberScale"), QStringLiteral("bogus"));
    EXPECT_EQ(StatTilesRow::values(stats).value(1), CountFormat::compact(1'234'567, locale));
}
