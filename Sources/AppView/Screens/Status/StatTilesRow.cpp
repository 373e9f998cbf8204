/*
 * Shows two token counts and a percentage in tiles of equal width. The tiles are made once;
 * refresh then rewrites their texts from the stored statistics, after setStats or when the number
 * scale changes. values supplies the strings both times, in the same order as the captions.
 */
#include "AppView/Screens/Status/StatTilesRow.h"

#include "AppView/Screens/Status/StatTile.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"
#include "Shared/Preferences.h"
#include "Theme/CountFormat.h"

#include <QHBoxLayout>
#include <QLocale>

namespace {

const QString kDash = QStringLiteral("\u2014");

}

StatTilesRow::StatTilesRow(const std::optional<StatsDTO>& stats, QWidget* parent)
    : QWidget(parent)
    , current(stats)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 4);
    row->setSpacing(10);
    const QStringList texts = values(stats);
    const QStringList labels{localized("status.tile.total", "Total Prefill Tokens", "Stat tile caption"),
                             localized("status.tile.cached", "Cached Tokens", "Stat tile caption"),
                             localized("status.tile.cache_efficiency", "Cache Efficiency", "Stat tile caption")};
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* tile = new StatTile(labels[i], texts[i]);
        shown << tile;
        row->addWidget(tile, 1, Qt::AlignTop);
    }
    // The counts are drawn in the scale the user picks on the Appearance screen.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        // Other preferences do not affect these texts and are ignored.
        if (key == QLatin1String("VORNNumberScale"))
            refresh();
    });
}

void StatTilesRow::setStats(const std::optional<StatsDTO>& stats)
{
    // Kept so that a change of scale can redraw the counts without waiting for new statistics.
    current = stats;
    refresh();
}

void StatTilesRow::refresh()
{
    const QStringList texts = values(current);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setValue(texts[i]);
}

// Needs one string per tile on both paths, since refresh indexes the result by tile.
QStringList StatTilesRow::values(const std::optional<StatsDTO>& stats)
{
    if (!stats)
        return {kDash, kDash, kDash};
    const QLocale locale;
    // The counts follow the user's locale, but the percentage has a fixed format. The efficiency
    // is taken as a percentage already: 87.5 reads "87.5%", with no multiplication by 100.
    return {CountFormat::scaled(stats->totalPromptTokens, locale), CountFormat::scaled(stats->totalCachedTokens, locale),
            cLocaleFixed(stats->cacheEfficiency, 1) + u'%'};
}
