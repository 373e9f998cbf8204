/*
 * Condenses the server's active models into one headline and one detail line for the tray menu.
 * LiveActivity::from picks the single activity worth showing and hands it to the formatter for its
 * kind, which joins whatever optional parts are present. The formatters share the rounding and
 * duration helpers, so missing, negative or not-a-number input still gives readable text.
 */
#include "Menubar/MenubarStats.h"

#include "Shared/CLocaleNumber.h"
#include "Theme/CountFormat.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

using LiveActivity = MenubarStats::LiveActivity;

const QString kSeparator = QStringLiteral(" \u00B7 ");

// Nearest integer, halves away from zero; not-a-number reads 0 and values
// beyond the 64-bit range are clamped to it.
qint64 roundedAway(double value)
{
    if (std::isnan(value))
        return 0;
    // Just under 2^63, about 9.223e18, so llround never gets a value that its result cannot hold.
    // Values between the two are clamped as well.
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return std::llround(value);
}

qint64 positiveOrZero(const std::optional<qint64>& count)
{
    return count && *count >= 1 ? *count : 0;
}

QString compact(qint64 count)
{
    return CountFormat::compact(count, QLocale());
}

// With 1500 of 6000 tokens processed the headline starts "PP 25%". A missing or zero total reads
// 0%, which also avoids the division by zero.
LiveActivity prefill(const QString& modelID, const MenubarStats::PrefillProgress& progress)
{
    const qint64 processed = positiveOrZero(progress.processed);
    const qint64 total = positiveOrZero(progress.total);
    const qint64 percent = total > 0 ? roundedAway(double(processed) / double(total) * 100.0) : 0;
    QStringList parts{modelID};
    // A speed of 0 says nothing and is left out, whereas a remaining time of 0 below is kept as
    // "0s left".
    if (progress.speed && *progress.speed > 0)
        parts << QString::number(roundedAway(*progress.speed)) + QStringLiteral(" tok/s");
    if (progress.eta && *progress.eta >= 0)
        parts << formatDuration(*progress.eta) + QStringLiteral(" left");
    if (progress.detail && !progress.detail->isEmpty())
        parts << *progress.detail;
    return {QStringLiteral("PP %1% \u00B7 %2/%3").arg(percent).arg(compact(processed), compact(total)),
            parts.join(kSeparator)};
}

LiveActivity generation(const QString& modelID, const MenubarStats::GenerationProgress& progress)
{
    // The headline always carries a rate, so a missing, negative or not-a-number one is shown as
    // 0; the last fails the >= test.
    const double rate = progress.tokensPerSecond && *progress.tokensPerSecond >= 0 ? *progress.tokensPerSecond : 0;
    QStringList parts{modelID, QString::number(positiveOrZero(progress.generatedTokens)) + QStringLiteral(" tok")};
    if (progress.elapsedSeconds)
        parts << formatDuration(*progress.elapsedSeconds);
    return {QStringLiteral("GEN ") + cLocaleFixed(rate, 1) + QStringLiteral(" tok/s"), parts.join(kSeparator)};
}

LiveActivity nonStreaming(const QString& modelID, const MenubarStats::NonStreamingActivity& activity)
{
    // The most specific text wins: the detail, then the kind, then the fixed label.
    const QString label = activity.detail.value_or(activity.kind.value_or(QStringLiteral("Active request")));
    QStringList parts{modelID, label};
    QString headline = QStringLiteral("RUN");
    // The elapsed time stands in both lines; without it the headline is a bare "RUN".
    if (activity.elapsedSeconds) {
        headline += QLatin1Char(' ') + formatDuration(*activity.elapsedSeconds);
        parts << formatDuration(*activity.elapsedSeconds);
    }
    return {headline, parts.join(kSeparator)};
}

LiveActivity waiting(qint64 requestCount)
{
    const QString noun = requestCount == 1 ? QStringLiteral(" queued request") : QStringLiteral(" queued requests");
    return {QStringLiteral("WAIT ") + QString::number(requestCount), QString::number(requestCount) + noun};
}

// Null stands for a missing list and an empty one alike. The pointer leads into the caller's list
// and is valid only as long as that list is unchanged.
template<class Entry>
const Entry* firstEntry(const std::optional<QList<Entry>>& list)
{
    return list && !list->isEmpty() ? &list->first() : nullptr;
}

} // namespace

std::optional<LiveActivity> LiveActivity::from(const std::optional<MenubarStats::ActiveModels>& activeModels)
{
    if (!activeModels)
        return std::nullopt;
    // Each kind gets its own pass over all models, so the kind outranks the model order: if the
    // first model generates and the second prefills, the second is shown. Queued requests count
    // only when no model has an activity.
    for (const auto& model : activeModels->models)
        if (const auto* entry = firstEntry(model.prefilling))
            return prefill(model.id, *entry);
    for (const auto& model : activeModels->models)
        if (const auto* entry = firstEntry(model.generating))
            return generation(model.id, *entry);
    for (const auto& model : activeModels->models)
        if (const auto* entry = firstEntry(model.activities))
            return nonStreaming(model.id, *entry);
    if (activeModels->totalWaitingRequests && *activeModels->totalWaitingRequests > 0)
        return waiting(*activeModels->totalWaitingRequests);
    return std::nullopt;
}

// Rounds before splitting, so 59.6 becomes 60 and reads "1m", not "60s"; 125 reads "2m 5s".
// Negative and not-a-number input reads "0s". There is no hour step: 3600 reads "60m".
QString formatDuration(double seconds)
{
    const qint64 whole = std::max<qint64>(0, roundedAway(seconds));
    if (whole < 60)
        return QString::number(whole) + QLatin1Char('s');
    const qint64 minutes = whole / 60;
    const qint64 rest = whole % 60;
    if (rest == 0)
        return QString::number(minutes) + QLatin1Char('m');
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest);
}
