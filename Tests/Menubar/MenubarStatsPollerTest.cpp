/*
 * Runs MenubarStatsPoller against a local DevServer and checks both the requests it sends and the
 * state it keeps. A poll asks for the status first, using the API key as a bearer token, then for
 * the live activity and the all-time statistics when these are due. The admin calls carry no
 * bearer token; they rely on a login whose cookie lives in the jar owned by the fixture. Most
 * tests drive single polls with refreshOnce, so that ticks can be counted exactly, and the last
 * one runs the real loop. Clearing the server's request log between polls isolates what each one
 * sent.
 */
#include "Menubar/MenubarStatsPoller.h"

#include "Shared/Preferences.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <QJsonArray>
#include <QNetworkCookieJar>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// "GET /api/status Bearer k" style lines of what the server received.
using Lines = std::vector<std::string>;

// The authorization part is added only when the header is present, so a line without "Bearer"
// proves that none was sent.
Lines received(DevServer& server)
{
    Lines lines;
    for (const QJsonValue& value : server.requests()) {
        const QJsonObject request = value.toObject();
        QString line = request[QStringLiteral("method")].toString() + QLatin1Char(' ')
                       + request[QStringLiteral("path")].toString();
        const QString auth = request[QStringLiteral("headers")].toObject()[QStringLiteral("authorization")].toString();
        if (!auth.isEmpty())
            line += QLatin1Char(' ') + auth;
        lines.push_back(line.toStdString());
    }
    return lines;
}

// How often the poller posted its update.
struct UpdateCount {
    explicit UpdateCount(MenubarStatsPoller* poller)
    {
        // The connection captures this and lasts as long as the poller, so a counter must stay
        // where it was built and must not be gone when an update arrives.
        QObject::connect(poller, &MenubarStatsPoller::didUpdate, poller, [this] { ++value; });
    }
    int count() const { return value; }
    int value = 0;
};

// Matches by prefix, so a trailing bearer token does not matter. A request repeated after a login
// counts twice, which is why callers test for more than zero.
int countOf(const Lines& lines, const std::string& prefix)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

class StatsPoller : public testing::Test {
protected:
    std::shared_ptr<MenubarStatsPoller> poller(std::optional<QString> key, MenubarStatsPoller::KeyLoader loader = {})
    {
        // The default loader reads m_loaderKey when it is called, not when the poller is created,
        // so it refers to the fixture throughout the poller's life.
        if (!loader)
            loader = [this] { return m_loaderKey; };
        return MenubarStatsPoller::create(m_server.baseUrl(), std::move(key), 2, &m_cookies, std::move(loader));
    }

    // Declared first, so the temporary home exists before the server and the poller, and goes away
    // after them.
    TempHome m_home;
    DevServer m_server{{.apiKey = QStringLiteral("current")}};
    QNetworkCookieJar m_cookies;
    std::optional<QString> m_loaderKey;
    void SetUp() override { m_server.clearRequests(); }
};

// The server accepts only "current". The first status call fails with "old", the loader supplies a
// different key, and the call is repeated with it; the poller then keeps the new key.
TEST_F(StatsPoller, StatusReloadsAChangedKeyOnceAndRepeatsOnce)
{
    m_loaderKey = QStringLiteral("current");
    auto p = poller(QStringLiteral("old"));
    runTask(p->refreshOnce());
    const Lines lines = received(m_server);
    // All-time requests may follow in the same poll, so only the first two lines are compared.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), Lines({"GET /api/status Bearer old", "GET /api/status Bearer current"}));
    EXPECT_TRUE(p->lastTickWasSuccess());
    EXPECT_EQ(p->apiKey(), QStringLiteral("current"));
    ASSERT_TRUE(p->sessionStats());
    EXPECT_TRUE(p->lastStatusSuccessAt());
}

TEST_F(StatsPoller, StatusWithAnUnchangedKeyIsNotRepeated)
{
    // The same key, an empty key and no key at all each give nothing new to try. The exact
    // one-line match also shows that a failed status ends the poll before any admin call.
    for (const std::optional<QString>& loaded : {std::optional<QString>(QStringLiteral("wrong")),
                                                 std::optional<QString>(QString()), std::optional<QString>()}) {
        m_server.clearRequests();
        m_loaderKey = loaded;
        auto p = poller(QStringLiteral("wrong"));
        runTask(p->refreshOnce());
        EXPECT_EQ(received(m_server), Lines({"GET /api/status Bearer wrong"}));
        EXPECT_FALSE(p->lastTickWasSuccess());
        EXPECT_EQ(p->apiKey(), QStringLiteral("wrong"));
    }
}

TEST_F(StatsPoller, AdminCallsLogInOnceAndRepeatOnce)
{
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 2);
    auto p = poller(QStringLiteral("current"));
    p->updateEnabledMetrics({.live = true});
    runTask(p->refreshOnce());
    // The first activity call has no session cookie yet, so it is refused, followed by a login and
    // repeated. The statistics call then reuses that session without a second login.
    EXPECT_EQ(received(m_server), Lines({"GET /api/status Bearer current", "GET /admin/api/activity",
                                               "POST /admin/api/login", "GET /admin/api/activity",
                                               "GET /admin/api/stats"}));
    EXPECT_TRUE(p->liveStats());
    EXPECT_TRUE(p->alltimeStats());
    // Index 2 is the login, the third request of the poll above.
    const QJsonObject login = m_server.requests()[2].toObject();
    EXPECT_EQ(login[QStringLiteral("body")].toString().toStdString(), R"({"api_key":"current"})");

    // A second 401 fails that step only: the poll still succeeds, without live statistics.
    m_server.clearRequests();
    // Two faults are needed: the first triggers a new login, the second hits the repeated call. No
    // statistics request follows because the all-time item is off and its period has not passed.
    m_server.setFaults({{QStringLiteral("GET /admin/api/activity"), QJsonObject{{"status", 401}, {"times", 2}}}});
    runTask(p->refreshOnce());
    EXPECT_EQ(received(m_server), Lines({"GET /api/status Bearer current", "GET /admin/api/activity",
                                               "POST /admin/api/login", "GET /admin/api/activity"}));
    EXPECT_TRUE(p->lastTickWasSuccess());
    EXPECT_FALSE(p->liveStats());
    EXPECT_TRUE(p->alltimeStats());  // kept from the poll before
}

// With no metrics on, the poller is idle at a 2 second interval and all-time is due every 15
// polls, hence ticks 0 and 15 out of 16.
TEST_F(StatsPoller, AlltimeFollowsItsPeriodAndTheKey)
{
    auto p = poller(QStringLiteral("current"));
    std::vector<int> ticks;
    for (int tick = 0; tick < 16; ++tick) {
        m_server.clearRequests();
        runTask(p->refreshOnce());
        if (countOf(received(m_server), "GET /admin/api/stats") > 0)
            ticks.push_back(tick);
    }
    EXPECT_EQ(ticks, std::vector<int>({0, 15}));

    // Switching the all-time item on makes the next poll ask at once.
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 1);
    // Tick 15 has just fetched the figures, so by the period alone the next poll would not ask
    // again; the switch is what forces it.
    p->updateEnabledMetrics({.alltime = true});
    m_server.clearRequests();
    runTask(p->refreshOnce());
    EXPECT_GT(countOf(received(m_server), "GET /admin/api/stats"), 0);

    auto keyless = MenubarStatsPoller::create(m_server.baseUrl(), QString(), 2, &m_cookies,
                                              [] { return std::optional<QString>(); });
    m_server.clearRequests();
    runTask(keyless->refreshOnce());
    EXPECT_EQ(received(m_server), Lines({"GET /api/status"}));  // no header, no all-time step
}

TEST_F(StatsPoller, PeriodFollowsIntervalAndSwitches)
{
    auto p = poller(QStringLiteral("current"));
    const struct {
        double interval;
        // Periods are counted in polls: about 5 seconds while the all-time item is shown and 30
        // while hidden. At an interval of 2, 5 / 2 = 2.5 becomes 3 polls, and 30 / 2 gives 15.
        qint64 shown, hidden;
    } table[] = {{0.5, 10, 60}, {1, 5, 30}, {2, 3, 15}, {3, 2, 10}};
    for (const auto& row : table) {
        Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), row.interval);
        p->updateEnabledMetrics({.alltime = true});
        EXPECT_EQ(p->alltimePeriod(), row.shown) << row.interval;
        p->updateEnabledMetrics({.average = true});
        EXPECT_EQ(p->alltimePeriod(), row.hidden) << row.interval;
    }
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 7);
    // The changed preference takes effect without another updateEnabledMetrics call, and the
    // unlisted 7 falls back to 1. With no metric on, the preference is ignored.
    EXPECT_EQ(p->pollInterval(), 1);  // only the listed intervals count
    p->updateEnabledMetrics({});
    EXPECT_EQ(p->pollInterval(), 2);  // idle
}

TEST_F(StatsPoller, PostsOnceWhenPollsStartFailingAndClearsLive)
{
    Preferences::shared().setValue(QStringLiteral("menubar.refreshInterval"), 2);
    m_server.setActivity({{"generating", QJsonObject{{"m", QJsonArray{QJsonObject{{"tokens_per_second", 12.5}}}}}}});
    auto p = poller(QStringLiteral("current"));
    p->updateEnabledMetrics({.live = true});
    // Connected after the metrics are set, so the count covers only what the polls and later
    // switches post.
    UpdateCount updates(p.get());
    runTask(p->refreshOnce());
    ASSERT_EQ(updates.count(), 1);
    ASSERT_TRUE(p->liveStats());
    EXPECT_EQ(MenubarStats::LiveActivity::from(p->liveStats()->activeModels)->headline, QStringLiteral("GEN 12.5 tok/s"));

    // The fault has no "times" entry and goes on failing both polls. The second failure changes
    // nothing visible, so it posts no update. Live figures go at once because they would be out of
    // date, while session and all-time figures stay.
    m_server.setFaults({{QStringLiteral("GET /api/status"), QJsonObject{{"status", 500}}}});
    runTask(p->refreshOnce());
    runTask(p->refreshOnce());
    EXPECT_EQ(updates.count(), 2);  // one for the first failure only
    EXPECT_FALSE(p->lastTickWasSuccess());
    EXPECT_FALSE(p->liveStats());
    EXPECT_TRUE(p->sessionStats() && p->alltimeStats());

    m_server.setFaults({});
    runTask(p->refreshOnce());
    EXPECT_EQ(updates.count(), 3);
    ASSERT_TRUE(p->liveStats());
    p->updateEnabledMetrics({});  // live off: cleared with one notification
    EXPECT_EQ(updates.count(), 4);
    EXPECT_FALSE(p->liveStats());
    // There are no live figures left to clear, so this switch posts nothing.
    p->updateEnabledMetrics({.average = true});
    EXPECT_EQ(updates.count(), 4);
}

TEST_F(StatsPoller, AWrongTypeFailsTheStatus)
{
    // The reply is a 200, but total_requests is an integer field and 12.5 does not fit it. A
    // decoding error therefore counts as a failed poll, just like an HTTP error.
    m_server.setFaults({{QStringLiteral("GET /api/status"), QJsonObject{{"status", 200},
                                                                        {"body", QJsonObject{{"total_requests", 12.5}}}}}});
    auto p = poller(QStringLiteral("current"));
    runTask(p->refreshOnce());
    EXPECT_FALSE(p->lastTickWasSuccess());
    EXPECT_FALSE(p->sessionStats());
}

TEST_F(StatsPoller, LoopPollsAtOnceAndEndsWhenStoppedAndReleased)
{
    auto p = poller(QStringLiteral("current"));
    UpdateCount updates(p.get());
    p->start();
    ASSERT_TRUE(waitUntil([&] { return updates.count() >= 1; }));
    p->stop();
    // A weak pointer lets the test watch the poller's end without prolonging it. The 1 second
    // limit is shorter than the idle interval of 2, so a loop that slept out its pause would miss
    // it.
    const std::weak_ptr<MenubarStatsPoller> weak = p;
    p.reset();
    // Stopping cut the pause short, so the loop let go of the poller.
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }, 1s));
}

} // namespace
