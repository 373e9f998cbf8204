/*
 * Turns the numbers of a context benchmark into display text. Labels that start from a double go
 * through whole(), which rounds once and refuses what a qint64 cannot hold, and then show a dash
 * instead.
 */
#include "AppView/ViewModels/Benchmarks/ContextBenchText.h"

#include "Shared/Localized.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace ContextBenchText {

namespace {

const QString kDash = QStringLiteral("—");

// The nearest whole number, halves away from zero; none when it does not fit.
std::optional<qint64> whole(double value)
{
    const double rounded = std::round(value);
    // Converting an out-of-range double to an integer is undefined, hence the test first. The
    // upper bound is exclusive because 2^63 is one above the largest qint64, while -2^63 itself
    // fits.
    if (!std::isfinite(rounded) || rounded >= 0x1p63 || rounded < -0x1p63)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

}

QString grouped(qint64 tokens)
{
    return QLocale().toString(tokens);
}

QString targetLabel(qint64 tokens)
{
    // Integer division drops the remainder: 131072 gives "128k", 20000 gives "19k".
    return QString::number(tokens / 1024) + QLatin1Char('k');
}

QString percentLabel(double progress)
{
    const std::optional<qint64> percent = whole(progress);
    if (!percent)
        return kDash;
    return localized("bench.context.progress.percent", "%1%", "Percentage of a running context benchmark")
        .arg(*percent);
}

double barFraction(double progress)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0. Above 100 the
    // bar stays full: 150 gives 1.0.
    if (!(progress > 0))
        return 0;
    return std::min(progress / 100, 1.0);
}

QString prefillTpsLabel(const ContextBenchResultDTO& result)
{
    const std::optional<double> tps = result.knownPrefillTps();
    const std::optional<qint64> speed = tps ? whole(*tps) : std::nullopt;
    return speed ? grouped(*speed) + QStringLiteral(" tok/s") : kDash;
}

QString cappedByLabel(const ContextBenchResultDTO& result)
{
    switch (result.bound()) {
    case ContextBenchResultDTO::Bound::target:
        return localized("bench.context.capped.target", "Selected target", "What limited a context benchmark");
    case ContextBenchResultDTO::Bound::native:
        return localized("bench.context.capped.native", "Model's native context length",
                         "What limited a context benchmark");
    case ContextBenchResultDTO::Bound::memory:
        break;
    }
    return localized("bench.context.capped.memory", "Available memory", "What limited a context benchmark");
}

QString durationLabel(double seconds)
{
    // Rounded before the split into minutes, so 59.6 becomes 60 and reads "1m 0s", never "60s".
    const std::optional<qint64> s = whole(seconds);
    if (!s)
        return kDash;
    if (*s < 60)
        return QString::number(*s) + QLatin1Char('s');
    return QString::number(*s / 60) + QStringLiteral("m ") + QString::number(*s % 60) + QLatin1Char('s');
}

}
