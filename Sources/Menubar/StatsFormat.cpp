/*
 * Stateless conversions from readings to display text. A missing reading becomes a dash or an
 * empty text here, so callers need no check of their own, and memoryPercent goes through percent
 * to share its rounding and limits.
 */
#include "Menubar/StatsFormat.h"

#include "Menubar/SystemStatsSampler.h"
#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <cmath>

namespace {

const QString kDash = QStringLiteral("\u2013");

} // namespace

QString StatsFormat::percent(std::optional<double> value)
{
    // NaN and infinity count as no reading; a negative value passes and becomes 0% below.
    if (!value || !std::isfinite(*value))
        return kDash;
    // Capped before rounding: 0.426 gives 43%, 1.7 gives 100%.
    const long n = *value < 0 ? 0 : std::lround(std::min(*value, 1.0) * 100);
    return QString::number(n) + QLatin1Char('%');
}

QString StatsFormat::window(qsizetype sampleCount, double interval)
{
    // The negated comparison refuses NaN along with zero and negative intervals.
    if (sampleCount < 2 || !(interval > 0) || !std::isfinite(interval))
        return {};
    return QString::number(std::llround(interval * double(sampleCount))) + QLatin1Char('s');
}

QString StatsFormat::gigabytes(quint64 bytes)
{
    // The :: picks the free function; without it the name would mean this very method.
    return cLocaleFixed(::gigabytes(bytes), 1) + QStringLiteral(" GB");
}

QString StatsFormat::memorySummary(const SystemStatsSnapshot::Memory& memory)
{
    return localized("menubar.system.memory_summary", "%1 / %2 GB")
        .arg(cLocaleFixed(::gigabytes(memory.usedBytes()), 1))
        .arg(std::llround(::gigabytes(memory.totalBytes)));
}

QString StatsFormat::memoryPercent(const SystemStatsSnapshot::Memory& memory)
{
    // Without a total the share is set to 0, as a division by zero would print a dash.
    return percent(memory.totalBytes == 0 ? 0.0 : double(memory.usedBytes()) / double(memory.totalBytes));
}

QString StatsFormat::gpuMemory(const std::optional<quint64>& bytes)
{
    if (!bytes)
        return kDash;
    return localized("menubar.system.in_use", "%1 in use").arg(SystemStatsSampler::formatBytes(*bytes));
}

QString StatsFormat::thermalLabel(ThermalSeverity severity)
{
    const char* comment = "Thermal severity label shown in the Status screen's System block";
    switch (severity) {
    case ThermalSeverity::nominal: return localized("metrics.thermal.nominal", "Nominal", comment);
    case ThermalSeverity::fair: return localized("metrics.thermal.fair", "Fair", comment);
    case ThermalSeverity::serious: return localized("metrics.thermal.serious", "Serious", comment);
    case ThermalSeverity::critical: return localized("metrics.thermal.critical", "Critical", comment);
    }
    // Reached only by a value outside the enumerators.
    return {};
}
