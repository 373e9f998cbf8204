#pragma once

#include "Menubar/EnabledMetrics.h"
#include "Menubar/MenubarStats.h"
#include "Net/LocalHttpClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkCookieJar;

// Keeps the tray's view of the running server's serving statistics: the public
// status on every poll (with the Bearer key, and one key reload after a 401),
// the live activity only while the live metric is shown, and the all-time
// counters every N polls; the two admin endpoints log in with the key once
// after a 401 and rely on the cookie. Polls never overlap; the loop holds the
// poller only from the start of a poll to the end of its pause, so a poller
// its owner releases ends with that pause. Errors are dropped: the owner reads
// the published values after each didUpdate(). The key goes only to a listener
// of this user (PortListenerTrust). Main thread only; owners keep
// it in a shared pointer (create()).
class MenubarStatsPoller : public QObject, public std::enable_shared_from_this<MenubarStatsPoller> {
    Q_OBJECT
public:
    using Stats = MenubarStats;
    using Clock = std::chrono::steady_clock;
    using KeyLoader = std::function<std::optional<QString>()>;

    // `cookies` is the application-wide jar shared with the admin client; it is
    // not owned. Without a loader the key is read afresh from the configuration.
    static std::shared_ptr<MenubarStatsPoller> create(QUrl baseURL, std::optional<QString> apiKey, double interval,
                                                      QNetworkCookieJar* cookies, KeyLoader apiKeyLoader = {});
    ~MenubarStatsPoller() override;

    void start();
    void stop();
    void updateEnabledMetrics(const EnabledMetrics& metrics);
    QCoro::Task<> refreshOnce();

    const QUrl& baseURL() const { return m_baseURL; }
    const std::optional<QString>& apiKey() const { return m_apiKey; }
    bool hasAPIKey() const { return m_apiKey && !m_apiKey->isEmpty(); }
    const EnabledMetrics& enabledMetrics() const { return m_enabledMetrics; }
    qint64 tickCount() const { return m_tickCount; }
    bool lastTickWasSuccess() const { return m_lastTickWasSuccess; }
    const std::optional<Stats>& sessionStats() const { return m_sessionStats; }
    const std::optional<Stats>& liveStats() const { return m_liveStats; }
    const std::optional<Stats>& alltimeStats() const { return m_alltimeStats; }
    const std::optional<Clock::time_point>& lastStatusSuccessAt() const { return m_lastStatusSuccessAt; }

    // Seconds between polls: the user's refresh interval while a metric is shown, else the idle one.
    double pollInterval() const;
    // Polls between two all-time requests at the current interval and switches.
    qint64 alltimePeriod() const;

signals:
    void didUpdate();
    void stopRequested();  // cuts the running pause short

private:
    struct Reply {
        int status = 0;  // 0: no HTTP answer
        QByteArray body;
    };
    struct Decoded {
        QByteArray body;
        std::optional<Stats> stats;
    };

    MenubarStatsPoller(QUrl baseURL, std::optional<QString> apiKey, double interval, QNetworkCookieJar* cookies,
                       KeyLoader apiKeyLoader);

    static QCoro::Task<> runLoop(std::weak_ptr<MenubarStatsPoller> weakPoller, quint64 generation);
    bool isCurrentLoop(quint64 generation) const { return m_running && m_loopGeneration == generation; }
    std::chrono::milliseconds pause() const;

    QCoro::Task<Reply> send(LocalHttpClient::Request request);
    QCoro::Task<std::optional<Stats>> fetchPublicStatus();
    QCoro::Task<std::optional<Stats>> fetchAdmin(QString path, QString query);
    QCoro::Task<bool> login();
    LocalHttpClient::Request publicStatusRequest() const;
    // A key is set and the port's listener is this user's.
    bool keyMayGo() const;
    std::optional<QUrl> makeURL(const QString& path, const QString& query = {}) const;
    bool reloadAPIKey();
    void clearLiveStats(bool shouldPostUpdate);
    std::optional<Stats> decoded(const QString& path, const Reply& reply);

    QUrl m_baseURL;
    std::optional<QString> m_apiKey;
    KeyLoader m_apiKeyLoader;
    double m_idleInterval;
    LocalHttpClient m_session;
    bool m_running = false;
    quint64 m_loopGeneration = 0;
    qint64 m_tickCount = 0;
    EnabledMetrics m_enabledMetrics;
    bool m_lastTickWasSuccess = false;
    std::optional<Stats> m_sessionStats;
    std::optional<Stats> m_liveStats;
    std::optional<Stats> m_alltimeStats;
    std::optional<Clock::time_point> m_lastStatusSuccessAt;
    QHash<QString, Decoded> m_lastDecoded;  // by path: the last answer and what it read as
};
