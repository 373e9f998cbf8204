#include "Menubar/MenubarMetricsStore.h"

void MenubarMetricsStore::setServerIsRunning(bool running)
{
    if (m_serverIsRunning == running)
        return;
    m_serverIsRunning = running;
    emit serverIsRunningChanged();
}

void MenubarMetricsStore::clearRates()
{
    if (m_rates.isEmpty())
        return;
    m_rates.clear();
    emit ratesChanged();
}

const QList<std::optional<MetricRates>>& MenubarMetricsStore::history(Kind kind) const
{
    static const QList<std::optional<MetricRates>> none;
    const auto it = m_history.constFind(kind);
    return it == m_history.constEnd() ? none : it.value();
}

void MenubarMetricsStore::record(Kind kind, const std::optional<MetricRates>& rates)
{
    if (rates)
        m_rates.insert(kind, *rates);
    else
        m_rates.remove(kind);
    auto& samples = m_history[kind];
    samples.append(rates);
    while (samples.size() > historyLimit)
        samples.removeFirst();
    emit ratesChanged();
}

std::optional<MetricRates> MenubarMetricsStore::liveRates(const std::optional<MenubarStats>& live)
{
    if (!live || !live->activeModels)
        return std::nullopt;
    double prompt = 0;
    double generation = 0;
    for (const auto& model : live->activeModels->models) {
        for (const auto& entry : model.prefilling.value_or(QList<MenubarStats::PrefillProgress>{}))
            if (entry.speed && *entry.speed >= 0)
                prompt += *entry.speed;
        for (const auto& entry : model.generating.value_or(QList<MenubarStats::GenerationProgress>{}))
            if (entry.tokensPerSecond && *entry.tokensPerSecond >= 0)
                generation += *entry.tokensPerSecond;
    }
    return MetricRates{prompt, generation};
}
