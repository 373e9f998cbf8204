/*
 * Feeds a memory bar from optional statistics. setStats derives the bar's fraction and its label
 * separately, through fillFraction and labelText, and hands both to setFigures of the base class.
 */
#include "AppView/Screens/Status/GpuMemoryTrailing.h"

#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"

#include <algorithm>

namespace {

QString gigabyteFigure(qint64 bytes)
{
    // The clamp has to come before the cast: a count of -1 would turn into a huge unsigned number.
    return cLocaleFixed(gigabytes(quint64(std::max<qint64>(bytes, 0))), 1);
}

}

GpuMemoryTrailing::GpuMemoryTrailing(const std::optional<StatsDTO>& stats, QWidget* parent)
    : MemoryBar(themeColor(&VORNTheme::blueDot), parent)
{
    setStats(stats);
}

void GpuMemoryTrailing::setStats(const std::optional<StatsDTO>& stats)
{
    const ActiveModelsDTO none;
    // Both branches are const objects of one type, so the reference binds without a copy.
    const ActiveModelsDTO& models = stats ? stats->activeModels : none;
    setFigures(fillFraction(stats), labelText(models.modelMemoryUsed, models.modelMemoryMax));
}

QString GpuMemoryTrailing::labelText(std::optional<qint64> used, std::optional<qint64> max)
{
    if (!used || !max)
        return QStringLiteral("\u2014");
    return gigabyteFigure(*used) + QStringLiteral(" / ") + gigabyteFigure(*max) + QStringLiteral(" GB");
}

double GpuMemoryTrailing::fillFraction(const std::optional<StatsDTO>& stats)
{
    if (!stats)
        return 0;
    const auto& models = stats->activeModels;
    // A maximum of 0 or less is refused before the division. With 6 used of 24 the result is 0.25.
    if (!models.modelMemoryUsed || !models.modelMemoryMax || *models.modelMemoryMax <= 0)
        return 0;
    return double(*models.modelMemoryUsed) / double(*models.modelMemoryMax);
}
