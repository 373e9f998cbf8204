#pragma once

#include "Menubar/MenubarStats.h"
#include "Menubar/MetricRates.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <optional>

// The tray's throughput readings: the current rates of each kind and a short
// history of each, for the metric items. Lives on the main thread.
class MenubarMetricsStore : public QObject {
    Q_OBJECT
public:
    enum class Kind { live, average, alltime };
    static constexpr int historyLimit = 60;

    using QObject::QObject;

    bool serverIsRunning() const { return m_serverIsRunning; }
    void setServerIsRunning(bool running);

    const QMap<Kind, MetricRates>& rates() const { return m_rates; }
    void clearRates();
    const QList<std::optional<MetricRates>>& history(Kind kind) const;
    // Keeps `rates` as the current rates of `kind` and appends it to its history.
    void record(Kind kind, const std::optional<MetricRates>& rates);

    // The summed prefill speeds and generation rates of every active model.
    static std::optional<MetricRates> liveRates(const std::optional<MenubarStats>& live);

signals:
    void serverIsRunningChanged();
    void ratesChanged();

private:
    bool m_serverIsRunning = false;
    QMap<Kind, MetricRates> m_rates;
    QMap<Kind, QList<std::optional<MetricRates>>> m_history;
};
