#pragma once

#include "AppView/ViewModels/Common/HeldError.h"
#include "AppView/ViewModels/Status/SystemMetricsPoller.h"
#include "Net/DTO/StatsDTO.h"
#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class VORNClient;

// The state of the Status screen: polls the server's serving statistics of the
// chosen scope while the screen is shown, keeps the server's maximum number of
// concurrent requests for the load estimate, owns the machine's memory and
// thermal sampler, runs the screen's clear actions and makes the texts of its
// System rows. Every failure ends as the text in `lastError`: an action's stays
// until the user dismisses it or the next action succeeds (the user may have
// looked away), a poll's goes with the next good poll. Main thread only; each signal fires only when its
// value really changed.
class StatusScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPollPeriod{5000};
    static inline const QString sessionScope = QStringLiteral("session");
    static inline const QString alltimeScope = QStringLiteral("alltime");

    // `pollPeriod` is the pause after each statistics fetch and `metrics` the
    // memory and thermal sampler (seams for tests); without one, a sampler of
    // this machine every 5 s.
    explicit StatusScreenVM(std::chrono::milliseconds pollPeriod = defaultPollPeriod,
                            SystemMetricsPoller* metrics = nullptr, QObject* parent = nullptr);
    ~StatusScreenVM() override;

    const QString& scope() const { return m_scope; }
    void setScope(const QString& scope);
    bool isAlltime() const { return m_scope == alltimeScope; }
    const std::optional<StatsDTO>& stats() const { return m_stats; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // An action of the screen (a clear, the server card's buttons) failed.
    void actionFailed(const QString& error);
    // The user dismissed the shown error.
    void dismissError();
    qint64 maxConcurrent() const { return m_maxConcurrent; }
    SystemMetricsPoller& metrics() const { return *m_metrics; }
    // The client given to start(); not owned, it lives in AppServices.
    VORNClient* client() const { return m_client; }

    // Keeps the client, starts the sampler, reads the maximum concurrency and
    // then (unless stop() came first) replaces the statistics poll: a fetch at
    // once, then one every period. Ends once the poll runs.
    QCoro::Task<> start(VORNClient* client);
    // Ends the statistics poll and the sampler; keeps what they found.
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }

    // One statistics fetch of the current scope; nothing without a client.
    QCoro::Task<> tick();
    // The clears of the current scope's statistics, of the SSD cache and of the
    // memory cache; each fetches once on success.
    QCoro::Task<> clearStats();
    QCoro::Task<> clearSsdCache();
    QCoro::Task<> clearHotCache();

    // Requests being served as a share of the concurrent slots, at most 100.
    double gpuUtilizationPercent() const;
    QString gpuUtilizationText() const;
    QString uptimeText() const;
    QString systemSubtitle() const;
    QString versionText() const;

    static QString formatUptime(double seconds);
    // "x86_64 · Debian GNU/Linux 12"
    static QString systemSubtitle(const QString& architecture, const QString& system);
    // "1.4.2 · build 3f9c2ab"; an empty version reads 0.0.0, an empty build —.
    static QString versionText(const QString& version, const QString& build);

signals:
    void scopeChanged();
    void statsChanged();
    void lastErrorChanged();
    void maxConcurrentChanged();

private:
    using Clear = QCoro::Task<> (*)(VORNClient&);
    QCoro::Task<> runClear(Clear clear);
    void setStats(StatsDTO stats);
    // The shown error: an action's, else a poll's.
    void showErrors();

    QString m_scope = sessionScope;
    ReplyOrder m_statsOrder;  // a poll sent before a clear shows nothing after it
    std::optional<StatsDTO> m_stats;
    std::optional<QString> m_lastError;
    HeldError m_errors;
    qint64 m_maxConcurrent = 8;
    SystemMetricsPoller* m_metrics;
    VORNClient* m_client = nullptr;
    // Raised by stop(), so a start still reading the settings starts no poll.
    quint64 m_startGeneration = 0;
    Poller m_poller;
};
