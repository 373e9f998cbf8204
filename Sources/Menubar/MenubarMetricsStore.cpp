/*
 * Turns each statistics poll into current rates and rolling histories. update() derives the three
 * readings, live by summing over models and the other two from the averages supplied, and passes
 * each to record(). ratesChanged and historyChanged go out after all three are stored, so their
 * listeners see readings of the same poll. clearRates() empties the current rates and leaves the
 * histories alone.
 */
#include "Menubar/MenubarMetricsStore.h"

#include "Menubar/MenubarStatsPoller.h"
#include "Shared/Localized.h"

#include <cmath>

namespace {

std::optional<MetricRates> averages(const std::optional<MenubarStats>& stats)
{
    if (!stats)
        return std::nullopt;
    return MetricRates{stats->avgPrefillTps, stats->avgGenerationTps};
}

// Missing, NaN, infinite and negative values count 0, so one bad entry cannot spoil a sum: 12.5,
// NaN and 7.5 add up to 20.
double counted(std::optional<double> value)
{
    return value && std::isfinite(*value) && *value >= 0 ? *value : 0;
}

} // namespace

const QList<MenubarMetricsStore::Kind>& MenubarMetricsStore::allKinds()
{
    static const QList<Kind> kinds = {Kind::live, Kind::average, Kind::alltime};
    return kinds;
}

// These names also become part of the tray items' identities, so changing one makes its item a
// different one to the host.
QString MenubarMetricsStore::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::live: return QStringLiteral("live");
    case Kind::average: return QStringLiteral("average");
    case Kind::alltime: return QStringLiteral("alltime");
    }
    return {};
}

// The inverse of rawValue(), found by trying each kind. The match is case-sensitive, and unknown
// text gives nullopt.
std::optional<MenubarMetricsStore::Kind> MenubarMetricsStore::kind(const QString& raw)
{
    for (Kind kind : allKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString MenubarMetricsStore::displayName(Kind kind)
{
    switch (kind) {
    case Kind::live: return localized("menubar.metric.title.live", "Live Activity");
    case Kind::average: return localized("menubar.metric.title.average", "Average Session");
    case Kind::alltime: return localized("menubar.metric.title.alltime", "All Time");
    }
    return {};
}

void MenubarMetricsStore::setServerIsRunning(bool running)
{
    if (m_serverIsRunning == running)
        return;
    m_serverIsRunning = running;
    emit serverIsRunningChanged();
}

// Unset means there is no reading for the kind, which differs from a reading whose rates are 0.
std::optional<MetricRates> MenubarMetricsStore::rates(Kind kind) const
{
    const auto it = m_rates.constFind(kind);
    return it == m_rates.constEnd() ? std::nullopt : std::optional(it.value());
}

void MenubarMetricsStore::clearRates()
{
    if (m_rates.isEmpty())
        return;
    m_rates.clear();
    emit ratesChanged();
}

// Without a poller the result is a default Poll, which update() treats like a failed one.
MenubarMetricsStore::Poll MenubarMetricsStore::poll(const MenubarStatsPoller* poller)
{
    if (!poller)
        return {};
    return {poller->lastTickWasSuccess(), poller->liveStats(), poller->sessionStats(), poller->alltimeStats()};
}

void MenubarMetricsStore::update(const Poll& poll, bool serverRunning)
{
    // These stay unset when the poll failed, so record() then removes all three current rates.
    std::optional<MetricRates> live, average, alltime;
    if (poll.succeeded) {
        live = liveRates(poll.live);
        average = averages(poll.session);
        alltime = averages(poll.alltime);
    }
    // A failed poll counts as a stopped server whatever the caller says. The signal goes out
    // before the rates are recorded, so a directly connected listener still reads the previous
    // ones.
    setServerIsRunning(poll.succeeded && serverRunning);
    const QMap<Kind, MetricRates> before = m_rates;
    record(Kind::live, live);
    record(Kind::average, average);
    record(Kind::alltime, alltime);
    if (m_rates != before)
        emit ratesChanged();
    emit historyChanged();  // every poll moves every history by one
}

void MenubarMetricsStore::record(Kind kind, const std::optional<MetricRates>& rates)
{
    if (rates)
        m_rates.insert(kind, *rates);
    else
        m_rates.remove(kind);
    // An absent reading still adds a 0 to both series, which keeps the histories of all kinds
    // equally long.
    Series& series = m_history[kind];
    append(series.promptTps, rates ? rates->promptTps.value_or(0) : 0);
    append(series.generationTps, rates ? rates->generationTps.value_or(0) : 0);
}

// A full list of 60 grows to 61 and loses its first value, so the newest is always last.
void MenubarMetricsStore::append(QList<double>& values, double value)
{
    values.append(value);
    if (values.size() > historyLimit)
        values.remove(0, values.size() - historyLimit);
}

// No statistics or no activeModels gives nullopt, while an empty model list gives a reading of 0
// and 0. Models without a prefilling or generating list add nothing.
std::optional<MetricRates> MenubarMetricsStore::liveRates(const std::optional<MenubarStats>& live)
{
    if (!live || !live->activeModels)
        return std::nullopt;
    double prompt = 0;
    double generation = 0;
    for (const auto& model : live->activeModels->models) {
        for (const auto& entry : model.prefilling.value_or(QList<MenubarStats::PrefillProgress>{}))
            prompt += counted(entry.speed);
        for (const auto& entry : model.generating.value_or(QList<MenubarStats::GenerationProgress>{}))
            generation += counted(entry.tokensPerSecond);
    }
    return MetricRates{prompt, generation};
}
