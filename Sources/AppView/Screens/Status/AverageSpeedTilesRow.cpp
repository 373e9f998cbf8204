/*
 * Shows two speeds in tiles of equal width. The constructor makes the tiles once and setStats
 * afterwards only replaces their texts; both get the strings from values, and text, caption and
 * tile belong together by index alone.
 */
#include "AppView/Screens/Status/AverageSpeedTilesRow.h"

#include "AppView/Screens/Status/StatTile.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <QHBoxLayout>

namespace {

QString speed(double tokensPerSecond)
{
    return cLocaleFixed(tokensPerSecond, 1) + QStringLiteral(" tok/s");
}

}

AverageSpeedTilesRow::AverageSpeedTilesRow(const std::optional<StatsDTO>& stats, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 4);
    row->setSpacing(10);
    const QStringList texts = values(stats);
    const QStringList labels{
        localized("status.speed.prompt_processing.tile", "Prompt Processing (excl. cached)", "Stat tile caption"),
        localized("status.speed.token_generation", "Token Generation", "Stat tile caption")};
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* tile = new StatTile(labels[i], texts[i]);
        shown << tile;
        row->addWidget(tile, 1, Qt::AlignTop);
    }
}

void AverageSpeedTilesRow::setStats(const std::optional<StatsDTO>& stats)
{
    const QStringList texts = values(stats);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setValue(texts[i]);
}

// Both paths must return one string per tile in the order of the captions, because setStats
// indexes this list by tile. Prompt processing comes first; a speed of 42 reads "42.0 tok/s".
QStringList AverageSpeedTilesRow::values(const std::optional<StatsDTO>& stats)
{
    if (!stats)
        return {QStringLiteral("\u2014"), QStringLiteral("\u2014")};
    return {speed(stats->avgPrefillTps), speed(stats->avgGenerationTps)};
}
