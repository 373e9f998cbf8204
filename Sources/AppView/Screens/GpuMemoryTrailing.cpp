/*
 * Shows the memory used by models as a bar with the figures beside it. setStats feeds both from
 * the same optional stats: a missing figure leaves the bar empty and turns the text into a dash.
 * The bar is coloured from the theme again on each theme change.
 */
#include "AppView/Screens/GpuMemoryTrailing.h"

#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {

QString gigabyteFigure(qint64 bytes)
{
    // Clamped before the cast, since -1 as an unsigned 64-bit number would become an enormous
    // size.
    return cLocaleFixed(gigabytes(quint64(std::max<qint64>(bytes, 0))), 1);
}

}

GpuMemoryTrailing::GpuMemoryTrailing(const std::optional<StatsDTO>& stats, QWidget* parent)
    : QWidget(parent)
    , bar(new ProgressBar(0))
    , label(new ThemeText(QString(), themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary)))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    bar->setFixedWidth(140);
    label->setLines(ThemeText::Lines::single);
    label->setElideMode(Qt::ElideNone);
    label->setAlignment(Qt::AlignRight);
    label->setMinimumWidth(110);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    recolor();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &GpuMemoryTrailing::recolor);
    setStats(stats);
}

void GpuMemoryTrailing::setStats(const std::optional<StatsDTO>& stats)
{
    bar->setProgress(fillFraction(stats));
    label->setText(stats ? labelText(stats->activeModels.modelMemoryUsed, stats->activeModels.modelMemoryMax)
                         : labelText(std::nullopt, std::nullopt));
    // The text is never elided, so the label widens for long figures. Starting from 110 each time
    // lets it shrink back when they get shorter.
    label->setMinimumWidth(std::max(110, label->sizeHint().width()));
}

QString GpuMemoryTrailing::text() const
{
    return label->text();
}

double GpuMemoryTrailing::fraction() const
{
    return bar->progress();
}

void GpuMemoryTrailing::recolor()
{
    bar->setColors(QList<QColor>{vornTheme().blueDot});
}

QString GpuMemoryTrailing::labelText(std::optional<qint64> used, std::optional<qint64> max)
{
    // One figure alone is not shown; both are needed.
    if (!used || !max)
        return QStringLiteral("\u2014");
    return gigabyteFigure(*used) + QStringLiteral(" / ") + gigabyteFigure(*max) + QStringLiteral(" GB");
}

double GpuMemoryTrailing::fillFraction(const std::optional<StatsDTO>& stats)
{
    if (!stats)
        return 0;
    const auto& models = stats->activeModels;
    // A limit of zero or less counts as unknown, which also keeps the division below from dividing
    // by zero.
    if (!models.modelMemoryUsed || !models.modelMemoryMax || *models.modelMemoryMax <= 0)
        return 0;
    // Converted first, as integer division would give 0 for 6 GB of 24 GB instead of 0.25.
    return double(*models.modelMemoryUsed) / double(*models.modelMemoryMax);
}
