/*
 * Polls the server's statistics in a coroutine loop and announces new values through didUpdate().
 * A poll asks for the public status first and ends there if that fails; otherwise it goes on to
 * the activity and the all-time counters, as the switches, the key and the tick count allow.
 * Statistics replies pass through decoded(), which turns a bad status or body into an empty
 * optional, so callers handle absence instead of errors. start() and stop() steer the loop by
 * m_running and m_loopGeneration, which a suspended loop checks when it resumes.
 */
#include "Menubar/MenubarStatsPoller.h"

#include "Config/AppConfig.h"
#include "Menubar/MenubarMetricPrefs.h"
#include "Net/DecodingError.h"
#include "Server/PortListenerTrust.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr std::chrono::milliseconds kSessionTimeout {5000};
const QByteArray kJson = QByteArrayLiteral("application/json");

bool isSuccess(int status)
{
    // Status 0, the mark for no HTTP answer, falls outside the range and counts as a failure.
    return status >= 200 && status <= 299;
}

std::optional<QString> keyFromConfiguration()
{
    return AppConfig::load().apiKey;
}

} // namespace

std::shared_ptr<MenubarStatsPoller> MenubarStatsPoller::create(QUrl baseURL, std::optional<QString> apiKey,
                                                              double interval, QNetworkCookieJar* cookies,
                                                              KeyLoader apiKeyLoader)
{
    // The private constructor is out of reach of std::make_shared. The shared pointer also sets up
    // weak_from_this(): without one, start() would get an empty weak pointer and its loop would
    // end at once.
    return std::shared_ptr<MenubarStatsPoller>(
        new MenubarStatsPoller(std::move(baseURL), std::move(apiKey), interval, cookies, std::move(apiKeyLoader)));
}

// An empty loader is replaced here, so reloadAPIKey() can call m_apiKeyLoader without testing it.
MenubarStatsPoller::MenubarStatsPoller(QUrl baseURL, std::optional<QString> apiKey, double interval,
                                       QNetworkCookieJar* cookies, KeyLoader apiKeyLoader)
    : m_baseURL(std::move(baseURL))
    , m_apiKey(std::move(apiKey))
    , m_apiKeyLoader(apiKeyLoader ? std::move(apiKeyLoader) : KeyLoader(keyFromConfiguration))
    , m_idleInterval(interval)
    , m_session(kSessionTimeout)
{
    m_session.setCookieJar(cookies);
}

MenubarStatsPoller::~MenubarStatsPoller() = default;

void MenubarStatsPoller::start()
{
    stop();
    m_running = true;
    // A loop of an earlier start() may still be suspended. The new number makes it end when it
    // resumes, although m_running is true again by then; otherwise two loops would poll side by
    // side.
    ++m_loopGeneration;
    runLoop(weak_from_this(), m_loopGeneration);
}

void MenubarStatsPoller::stop()
{
    if (!m_running)
        return;
    // The flag drops before the abort and the signal, so a loop resumed by either finds itself out
    // of date.
    m_running = false;
    m_session.abort();
    emit stopRequested();
}

double MenubarStatsPoller::pollInterval() const
{
    return m_enabledMetrics.any() ? MenubarMetricPrefs::refreshInterval() : m_idleInterval;
}

qint64 MenubarStatsPoller::alltimePeriod() const
{
    const double seconds = m_enabledMetrics.alltime ? 5.0 : 30.0;
    // Rounded to whole polls and at least one, as refreshOnce() divides by the result. At 2
    // seconds a poll with the all-time metric on, 5 / 2 = 2.5 gives 3; with it off, 30 / 2 gives
    // 15. At 60 seconds, 5 / 60 rounds to 0 and is raised to 1.
    return std::max<qint64>(1, std::llround(seconds / pollInterval()));
}

std::chrono::milliseconds MenubarStatsPoller::pause() const
{
    return std::chrono::milliseconds(std::llround(pollInterval() * 1000));
}

void MenubarStatsPoller::updateEnabledMetrics(const EnabledMetrics& metrics)
{
    if (metrics == m_enabledMetrics)
        return;
    const EnabledMetrics old = m_enabledMetrics;
    m_enabledMetrics = metrics;
    if (old.live && !metrics.live)
        clearLiveStats(true);
    // The next poll then takes tick 0, which is due under whatever period holds, instead of
    // waiting out the old count.
    if (!old.alltime && metrics.alltime)
        m_tickCount = 0;
}

QCoro::Task<> MenubarStatsPoller::runLoop(std::weak_ptr<MenubarStatsPoller> weakPoller, quint64 generation)
{
    for (;;) {
        // Locked anew in each round: the strong pointer spans both waits and is let go at the end
        // of the round, so that an owner's release can take effect.
        const std::shared_ptr<MenubarStatsPoller> poller = weakPoller.lock();
        if (!poller || !poller->isCurrentLoop(generation))
            co_return;
        auto polling = poller->refreshOnce();
        co_await polling;
        if (!poller->isCurrentLoop(generation))
            co_return;
        // Ends at stopRequested or when the time is up, whichever comes first. The interval is
        // read here, so a change made during a pause counts from the next one.
        auto pausing = qCoro(poller.get(), &MenubarStatsPoller::stopRequested, poller->pause());
        co_await pausing;
    }
}

QCoro::Task<> MenubarStatsPoller::refreshOnce()
{
    // Period and tick are taken before the first wait, so a reset of m_tickCount during this poll
    // is left for the next one.
    const qint64 period = alltimePeriod();
    const qint64 tick = m_tickCount++;

    auto fetchingStatus = fetchPublicStatus();
    std::optional<Stats> status = co_await fetchingStatus;
    // Failure is announced once, on the change from success; a server that stays down causes no
    // further updates. The session and all-time values stay as they were, while the live ones are
    // dropped.
    if (!status) {
        const bool wasSuccess = m_lastTickWasSuccess;
        m_lastTickWasSuccess = false;
        clearLiveStats(false);
        if (wasSuccess)
            emit didUpdate();
        co_return;
    }
    m_sessionStats = std::move(status);
    m_lastStatusSuccessAt = Clock::now();

    if (m_enabledMetrics.live) {
        auto fetchingActivity = fetchAdmin(QStringLiteral("/admin/api/activity"), {});
        std::optional<Stats> activity = co_await fetchingActivity;
        // The live metric may have been switched off while the request ran.
        if (m_enabledMetrics.live) {
            if (activity)
                m_liveStats = std::move(activity);
            else
                clearLiveStats(false);
        }
    }

    // With a period of 3 this is due on ticks 0, 3 and 6. A failed fetch keeps the older counters.
    if (tick % period == 0 && hasAPIKey()) {
        auto fetchingAlltime = fetchAdmin(QStringLiteral("/admin/api/stats"), QStringLiteral("scope=alltime"));
        std::optional<Stats> alltime = co_await fetchingAlltime;
        if (alltime)
            m_alltimeStats = std::move(alltime);
    }
    m_lastTickWasSuccess = true;
    emit didUpdate();
}

QCoro::Task<MenubarStatsPoller::Reply> MenubarStatsPoller::send(LocalHttpClient::Request request)
{
    auto sending = m_session.send(std::move(request));
    const LocalHttpClient::Reply reply = co_await std::move(sending);
    co_return Reply{reply.status.value_or(0), reply.body};
}

LocalHttpClient::Request MenubarStatsPoller::publicStatusRequest() const
{
    LocalHttpClient::Request request{.url = makeURL(QStringLiteral("/api/status")).value_or(QUrl()),
                                     .headers = {{"Accept", kJson}}};
    if (keyMayGo())
        request.headers.append({"Authorization", "Bearer " + m_apiKey->toUtf8()});
    return request;
}

bool MenubarStatsPoller::keyMayGo() const
{
    return hasAPIKey() && PortListenerTrust::mayReceiveKey(m_baseURL.port());
}

QCoro::Task<std::optional<MenubarStats>> MenubarStatsPoller::fetchPublicStatus()
{
    if (!makeURL(QStringLiteral("/api/status")))
        co_return std::nullopt;
    // Remembered before sending, because the verdict on the listener can change while the request
    // runs.
    const bool keySent = keyMayGo();
    auto sending = send(publicStatusRequest());
    Reply reply = co_await sending;
    // An answer to a request without the key: the listener is judged now.
    if (reply.status != 0 && !keySent)
        PortListenerTrust::refresh(m_baseURL.port());
    // One repeat at most: either the key may go now but was held back before, or the loader
    // supplied a new one. In the first case the key is not reloaded.
    if (reply.status == 401 && ((!keySent && keyMayGo()) || reloadAPIKey())) {
        auto repeating = send(publicStatusRequest());
        reply = co_await repeating;
    }
    co_return decoded(QStringLiteral("/api/status"), reply);
}

QCoro::Task<std::optional<MenubarStats>> MenubarStatsPoller::fetchAdmin(QString path, QString query)
{
    const std::optional<QUrl> url = makeURL(path, query);
    if (!url)
        co_return std::nullopt;
    const LocalHttpClient::Request request{.url = *url, .headers = {{"Accept", kJson}}};
    auto sending = send(request);
    Reply reply = co_await sending;
    if (reply.status == 401) {
        auto loggingIn = login();
        const bool loggedIn = co_await loggingIn;
        if (!loggedIn)
            co_return std::nullopt;
        // The login's cookie sits in the session's jar, so the unchanged request can go again. A
        // second 401 becomes an empty result in decoded().
        auto repeating = send(request);
        reply = co_await repeating;
    }
    co_return decoded(path, reply);
}

QCoro::Task<bool> MenubarStatsPoller::login()
{
    const std::optional<QUrl> url = makeURL(QStringLiteral("/admin/api/login"));
    if (!keyMayGo() || !url)
        co_return false;
    LocalHttpClient::Request request{.method = QByteArrayLiteral("POST"), .url = *url,
                                     .headers = {{"Content-Type", kJson}}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("api_key"), *m_apiKey}}).toJson(QJsonDocument::Compact);
    auto sending = send(std::move(request));
    const Reply reply = co_await sending;
    co_return isSuccess(reply.status);
}

std::optional<QUrl> MenubarStatsPoller::makeURL(const QString& path, const QString& query) const
{
    QUrl url = m_baseURL;
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    // The null string removes a query the base URL carries; likewise setPath() replaces the base
    // path and does not extend it.
    url.setQuery(query.isEmpty() ? QString() : query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool MenubarStatsPoller::reloadAPIKey()
{
    const std::optional<QString> fresh = m_apiKeyLoader();
    // True is kept for a key that differs from the current one, so a 401 is not answered by
    // sending the same key again.
    if (!fresh || fresh->isEmpty() || fresh == m_apiKey)
        return false;
    m_apiKey = fresh;
    return true;
}

void MenubarStatsPoller::clearLiveStats(bool shouldPostUpdate)
{
    if (!m_liveStats)
        return;
    m_liveStats.reset();
    if (shouldPostUpdate)
        emit didUpdate();
}

std::optional<MenubarStats> MenubarStatsPoller::decoded(const QString& path, const Reply& reply)
{
    if (!isSuccess(reply.status))
        return std::nullopt;
    // A server at rest answers the same bytes poll after poll: they are read once.
    const auto last = m_lastDecoded.constFind(path);
    if (last != m_lastDecoded.cend() && last->body == reply.body)
        return last->stats;
    std::optional<Stats> stats;
    try {
        stats = Stats::decode(reply.body);
    } catch (const DecodingError&) {
    }
    // A body that failed to decode is stored too, with empty stats, so the same bytes are not
    // parsed again. Replies without success return earlier and leave the entry alone.
    m_lastDecoded.insert(path, {reply.body, stats});
    return stats;
}
