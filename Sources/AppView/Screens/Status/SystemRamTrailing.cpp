/*
 * Feeds a MemoryBar with the machine's memory figures: each changed signal of the poller leads to
 * refresh, which turns the two byte counts into a fill fraction and a label.
 */
#include "AppView/Screens/Status/SystemRamTrailing.h"

#include "AppView/ViewModels/Status/SystemMetricsPoller.h"
#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"

SystemRamTrailing::SystemRamTrailing(SystemMetricsPoller& metrics, QWidget* parent)
    : MemoryBar([](const VORNTheme& theme) { return withOpacity(theme.text, 0.7); }, parent)
    , metrics(metrics)
{
    connect(&metrics, &SystemMetricsPoller::changed, this, &SystemRamTrailing::refresh);
    // Shows the poller's current figures at once instead of waiting for its next signal.
    refresh();
}

void SystemRamTrailing::refresh()
{
    setFigures(fillFraction(metrics.ramUsedBytes(), metrics.ramTotalBytes()),
         labelText(metrics.ramUsedBytes(), metrics.ramTotalBytes()));
}

QString SystemRamTrailing::labelText(std::optional<quint64> used, std::optional<quint64> total)
{
    if (!used || !total)
        return QStringLiteral("\u2014");
    return cLocaleFixed(gigabytes(*used), 1) + QStringLiteral(" / ") + cLocaleFixed(gigabytes(*total), 1) +
           QStringLiteral(" GB");
}

double SystemRamTrailing::fillFraction(std::optional<quint64> used, std::optional<quint64> total)
{
    if (!used || !total || *total == 0)
        return 0;
    // Converted before dividing, since integer division would give 0 for any used below total: 8
    // of 32 gives 0.25. The result is not clamped here.
    return double(*used) / double(*total);
}
