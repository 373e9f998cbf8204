// The Status screen's model against the development server: the statistics
// poll by scope, the load estimate, the clears and their failures, and the
// texts of the System rows.
#include "AppView/ViewModels/Status/StatusScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Builds the body for the serving command from pairs of model id and active requests. The size is
// the same for each model because the load estimate is about requests. An empty list gives an
// empty "models" array, an idle server.
QJsonObject load(std::initializer_list<std::pair<const char*, int>> activeByModel)
{
    QJsonArray models;
    for (const auto& [id, active] : activeByModel)
        models.append(QJsonObject{{"id", id}, {"active_requests", active}, {"estimated_size", 4'000'000'000LL}});
    return {{"models", models}};
}

// The marker "<absent>" separates a parameter that was not sent from one sent with an empty value,
// which compares equal to QString().
QString queryValue(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& item : request.value("query").toArray()) {
        if (item.toArray().at(0).toString() == name)
            return item.toArray().at(1).toString();
    }
    return QStringLiteral("<absent>");
}

// The server is declared before the client, which needs its port at construction. Tests that count
// requests go through startedOnce(): it stops the polling, so later requests come from the test's
// own calls.
class StatusScreenVMTest : public ::testing::Test {
protected:
    QList<QJsonObject> statsRequests() { return server.requestsTo("GET", "/admin/api/stats"); }
    // Hands the model the client and lets its first poll land, without polling on.
    void startedOnce(StatusScreenVM& vm)
    {
        // stop() comes before the wait, so no timed poll follows the first fetch. That fetch still
        // delivers its record after the stop.
        runTask(vm.start(&client));
        vm.stop();
        ASSERT_TRUE(waitUntil([&] { return vm.stats().has_value(); }));
    }

    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

TEST_F(StatusScreenVMTest, EstimatesTheLoadFromActiveRequestsOverTheServersSlots)
{
    StatusScreenVM vm;
    // Before the start there is neither a record nor a client, and the estimate reads zero instead
    // of a dash.
    EXPECT_EQ(vm.gpuUtilizationText(), QStringLiteral("0%"));
    runTask(vm.start(&client));
    vm.stop();
    // The slot count comes from the server by way of start(), and is the divisor for the table
    // below.
    EXPECT_EQ(vm.maxConcurrent(), 8);
    // The active requests of all models are summed: (2 + 1) / 8 is 37.5 percent and rounds to 38,
    // while 12 / 8 would be 150 and is capped at 100.
    const std::pair<QJsonObject, const char*> table[] = {
        {load({{"Qwen3-8B", 2}, {"Gemma-3", 1}}), "38%"},
        {load({{"Qwen3-8B", 12}}), "100%"},
        {load({}), "0%"},
    };
    for (const auto& [serving, text] : table) {
        server.command(QStringLiteral("/__dev/serving"), serving);
        // tick() does a single fetch and works while the timed polling is stopped.
        runTask(vm.tick());
        EXPECT_EQ(vm.gpuUtilizationText(), QString::fromLatin1(text));
    }
}

TEST_F(StatusScreenVMTest, PollsTheChosenScopeAtOnceAndStopsOnStop)
{
    // The short period lets the test see repeated polls in a fraction of a second.
    StatusScreenVM vm(20ms);
    runTask(vm.start(&client));
    ASSERT_TRUE(waitUntil([&] { return vm.stats().has_value(); }));
    EXPECT_EQ(queryValue(statsRequests().first(), "scope"), QStringLiteral("session"));
    // The model parameter is sent but empty; if it were left out, queryValue() would return
    // "<absent>".
    EXPECT_EQ(queryValue(statsRequests().first(), "model"), QString());

    vm.setScope(StatusScreenVM::alltimeScope);
    runTask(vm.start(&client));
    // Emptied after the restart has completed, so that requests for the earlier scope do not fail
    // the loop below.
    server.clearRequests();
    // Two requests show that the polling goes on, where one could be just the immediate fetch.
    ASSERT_TRUE(waitUntil([&] { return statsRequests().size() >= 2; }));
    for (const QJsonObject& request : statsRequests())
        EXPECT_EQ(queryValue(request, "scope"), QStringLiteral("alltime"));

    vm.stop();
    EXPECT_FALSE(vm.isPolling());
    // Lets a poll that was under way at the stop reach the server before the log is emptied. The
    // 150 ms after that would hold seven periods of 20 ms.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    server.clearRequests();
    QEventLoop idle;
    QTimer::singleShot(150, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(statsRequests().isEmpty());
}

TEST_F(StatusScreenVMTest, AStopDuringTheSettingsReadStartsNoPoll)
{
    StatusScreenVM vm(20ms);
    // The task is kept and run to its end only after stop(), so the rest of start() has to notice
    // the stop and must not begin polling.
    auto starting = vm.start(&client);
    vm.stop();
    runTask(std::move(starting));
    EXPECT_FALSE(vm.isPolling());
}

TEST_F(StatusScreenVMTest, AFailedFetchKeepsTheRecordWithTheErrorUntilTheNextSuccess)
{
    StatusScreenVM vm;
    startedOnce(vm);
    server.setFaults({{"/admin/api/stats", QJsonObject{{"status", 500}}}});
    runTask(vm.tick());
    // A failure leaves the earlier figures in place and sets the error beside them; the next good
    // fetch removes the error.
    EXPECT_TRUE(vm.stats());
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("HTTP 500"))) << vm.lastError()->toStdString();
    server.setFaults({});
    runTask(vm.tick());
    EXPECT_FALSE(vm.lastError());
}

TEST_F(StatusScreenVMTest, TheSameRecordTwiceNotifiesOnce)
{
    StatusScreenVM vm;
    startedOnce(vm);
    // A fixed reply is needed because the development server's own figures change with each
    // request, so two live records would differ.
    const QJsonObject fixed{{"total_tokens_served", 10}, {"total_cached_tokens", 0}, {"cache_efficiency", 0},
                            {"total_prompt_tokens", 8}, {"total_completion_tokens", 2}, {"total_requests", 1},
                            {"avg_prefill_tps", 1.5}, {"avg_generation_tps", 2.5}, {"uptime_seconds", 42},
                            {"active_models", QJsonObject{{"models", QJsonArray{}}}}};
    server.setFaults({{"GET /admin/api/stats", QJsonObject{{"status", 200}, {"body", fixed}}}});
    int changes = 0;
    // Connected after the first record, so that its notification is not counted. The first tick
    // replaces that record and notifies; the second brings an equal one and stays silent.
    QObject::connect(&vm, &StatusScreenVM::statsChanged, [&] { ++changes; });
    runTask(vm.tick());
    runTask(vm.tick());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(vm.uptimeText(), QStringLiteral("42s"));
}

TEST_F(StatusScreenVMTest, AReplyForTheScopeThePickerLeftIsDropped)
{
    StatusScreenVM vm;
    startedOnce(vm);
    const std::optional<StatsDTO> before = vm.stats();
    // The delay applies to one request, leaving time to change the scope before the answer, while
    // the later tick is answered normally.
    server.setFaults({{"GET /admin/api/stats", QJsonObject{{"delay", 0.3}, {"times", 1}}}});
    auto slowSession = vm.tick();
    vm.setScope(StatusScreenVM::alltimeScope);
    runTask(std::move(slowSession));
    // The late session reply neither replaces the record nor counts as an error. The next tick,
    // for the new scope, is recorded as usual.
    EXPECT_EQ(vm.stats(), before);
    EXPECT_FALSE(vm.lastError());
    runTask(vm.tick());
    EXPECT_NE(vm.stats(), before);
}

TEST_F(StatusScreenVMTest, ClearsTheScopesStatisticsThenFetchesOnce)
{
    StatusScreenVM vm;
    startedOnce(vm);
    // The third row covers a scope the model does not know: it takes the session path, so the
    // all-time figures are not cleared by accident.
    const std::pair<QString, const char*> table[] = {{StatusScreenVM::sessionScope, "/admin/api/stats/clear"},
                                                     {StatusScreenVM::alltimeScope, "/admin/api/stats/clear-alltime"},
                                                     {QStringLiteral("other"), "/admin/api/stats/clear"}};
    for (const auto& [scope, path] : table) {
        vm.setScope(scope);
        server.clearRequests();
        runTask(vm.clearStats());
        const QJsonArray seen = server.requests();
        // The exact count holds because nothing is polling: one clear, then one fetch, in that
        // order.
        ASSERT_EQ(seen.size(), 2) << scope.toStdString();
        EXPECT_EQ(seen[0].toObject().value("path").toString(), QString::fromLatin1(path));
        EXPECT_EQ(seen[1].toObject().value("path").toString(), QStringLiteral("/admin/api/stats"));
    }
}

// A poll sent before a clear and answered after the clear's own fetch brings
// the figures the clear removed; it is dropped.
TEST_F(StatusScreenVMTest, APollSentBeforeAClearDoesNotBringBackWhatItCleared)
{
    StatusScreenVM vm;
    startedOnce(vm);
    // Raises the counters first, so that the record before the clear is clearly different from the
    // one after it.
    for (int i = 0; i < 5; ++i)
        runTask(vm.tick());  // every request counts in the development server's figures
    // Slows down one stats reply. The poll below uses it up, so the clear's own fetch is quick and
    // overtakes it.
    server.setFaults({{"GET /admin/api/stats", QJsonObject{{"trickle", 0.0005}, {"times", 1}}}});
    server.clearRequests();
    auto slow = vm.tick();
    // The poll must have reached the server before the clear is sent; otherwise it could carry
    // figures from after the clear and the test would show nothing.
    ASSERT_TRUE(waitUntil([&] { return !statsRequests().isEmpty(); }));
    runTask(vm.clearStats());
    const std::optional<StatsDTO> cleared = vm.stats();
    runTask(std::move(slow));
    EXPECT_EQ(vm.stats(), cleared);
    runTask(vm.tick());
    EXPECT_NE(vm.stats(), cleared);  // a later poll shows again
}

TEST_F(StatusScreenVMTest, AFailedClearShowsItsErrorAndFetchesNothing)
{
    StatusScreenVM vm;
    startedOnce(vm);
    const std::optional<StatsDTO> before = vm.stats();
    server.setFaults({{"/admin/api/hot-cache/clear", QJsonObject{{"status", 500}, {"body", "cache busy"}}}});
    server.clearRequests();
    runTask(vm.clearHotCache());
    // The failed POST is the one request: without a successful clear there is no fetch, and the
    // old record stays.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(vm.stats(), before);
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->contains(QStringLiteral("500")));
}

// A user who looked away still learns why the clear did nothing: the next
// stats fetches leave the message; the next clear that works takes it away.
TEST_F(StatusScreenVMTest, AFailedClearsErrorOutlivesTheNextPollsUntilAClearSucceeds)
{
    StatusScreenVM vm;
    startedOnce(vm);
    const QString refused = QStringLiteral("Statistics are locked while a benchmark runs");
    // The refusal comes with status 200, so the model has to read "success" in the body and show
    // the server's message as the error.
    server.setFaults({{"/admin/api/stats/clear",
                       QJsonObject{{"status", 200}, {"body", QJsonObject{{"success", false}, {"message", refused}}}}}});
    runTask(vm.clearStats());
    ASSERT_EQ(vm.lastError(), refused);
    server.setFaults({});
    for (int poll = 0; poll < 3; ++poll)
        runTask(vm.tick());
    EXPECT_EQ(vm.lastError(), refused) << "gone with a stats fetch";

    // A poll's own failure still clears on a good poll, under the action's message.
    server.setFaults({{"/admin/api/stats", QJsonObject{{"status", 500}}}});
    runTask(vm.tick());
    EXPECT_EQ(vm.lastError(), refused);
    server.setFaults({});
    // Any clear that works removes the message, even one of another kind than the refused one. The
    // fetch after it also succeeds, so the poll's error is gone too.
    runTask(vm.clearHotCache());
    EXPECT_FALSE(vm.lastError());
}

TEST_F(StatusScreenVMTest, WithoutAClientNothingIsSentOrRecorded)
{
    StatusScreenVM vm;
    server.clearRequests();
    // start() was never called, so the model has no client. Both calls finish quietly and do not
    // report an error.
    runTask(vm.tick());
    runTask(vm.clearSsdCache());
    EXPECT_FALSE(vm.stats());
    EXPECT_FALSE(vm.lastError());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(StatusScreenVMTexts, FormatsUptime)
{
    // Fractions are cut off, so 59.9 stays at 59s. Seconds are left out from one hour up and
    // minutes stay throughout: 90061 is 86400 + 3600 + 60 + 1 and reads "1d 1h 1m".
    const std::pair<double, const char*> table[] = {
        {59.9, "59s"},      {60, "1m 0s"},          {3599, "59m 59s"}, {3600, "1h 0m"},
        {86399, "23h 59m"}, {86400, "1d 0h 0m"}, {90061, "1d 1h 1m"}, {0, "0s"},
    };
    for (const auto& [seconds, text] : table)
        EXPECT_EQ(StatusScreenVM::formatUptime(seconds), QString::fromLatin1(text)) << seconds;
    // Values that cannot be turned into a whole number of seconds, not-a-number and 1e300, give
    // the dash, as does a model without a record.
    EXPECT_EQ(StatusScreenVM::formatUptime(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("\u2014"));
    EXPECT_EQ(StatusScreenVM::formatUptime(1e300), QStringLiteral("\u2014"));
    EXPECT_EQ(StatusScreenVM().uptimeText(), QStringLiteral("\u2014"));
}

TEST(StatusScreenVMTexts, NamesTheSystemAndTheVersion)
{
    EXPECT_EQ(StatusScreenVM::systemSubtitle(QStringLiteral("x86_64"), QStringLiteral("Debian GNU/Linux 12")),
              QStringLiteral("x86_64 · Debian GNU/Linux 12"));
    EXPECT_EQ(StatusScreenVM::versionText(QStringLiteral("1.4.2"), QStringLiteral("3f9c2ab")),
              QStringLiteral("1.4.2 · build 3f9c2ab"));
    EXPECT_EQ(StatusScreenVM::versionText(QString(), QString()), QStringLiteral("0.0.0 · build \u2014"));
}
