#pragma once

#include "Menubar/MenubarStats.h"
#include "Menubar/MetricRates.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class MenubarStatsPoller;

// The tray's throughput readings: the current rates of each kind and the last
// 60 readings of each, for the metric items and their sparklines. Every poll
// records all three kinds, so each history advances one sample per poll.
// Signals fire only on a real change. Lives on the main thread.
class MenubarMetricsStore : public QObject {
    Q_OBJECT
public:
    enum class Kind { live, average, alltime };
    static constexpr int historyLimit = 60;

    // The last readings of one kind, oldest first; an absent rate counts 0.
    struct Series {
        QList<double> promptTps;
        QList<double> generationTps;
        bool operator==(const Series&) const = default;
    };

    using QObject::QObject;

    static const QList<Kind>& allKinds();
    static QString rawValue(Kind kind);
    static std::optional<Kind> kind(const QString& raw);
    static QString displayName(Kind kind);

    bool serverIsRunning() const { return m_serverIsRunning; }
    void setServerIsRunning(bool running);

    const QMap<Kind, MetricRates>& rates() const { return m_rates; }
    std::optional<MetricRates> rates(Kind kind) const;
    void clearRates();
    Series history(Kind kind) const { return m_history.value(kind); }

    // What one statistics poll brought.
    struct Poll {
        bool succeeded = false;
        std::optional<MenubarStats> live;
        std::optional<MenubarStats> session;
        std::optional<MenubarStats> alltime;
    };
    static Poll poll(const MenubarStatsPoller* poller);

    // Derives the three readings of a poll (none when it failed) and records them.
    void update(const Poll& poll, bool serverRunning);

    // The summed prefill speeds and generation rates of every active model.
    static std::optional<MetricRates> liveRates(const std::optional<MenubarStats>& live);
    // Appends `value`, then drops the oldest values beyond the limit.
    static void append(QList<double>& values, double value);

signals:
    void serverIsRunningChanged();
    void ratesChanged();
    void historyChanged();

private:
    void record(Kind kind, const std::optional<MetricRates>& rates);

    bool m_serverIsRunning = false;
    QMap<Kind, MetricRates> m_rates;
    QMap<Kind, Series> m_history;
};
