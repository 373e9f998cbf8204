// The accuracy benchmark view model against the development server: the queue
// request it sends, the status and results it mirrors, its actions and the
// cadence of its polls.
#include "AppView/ViewModels/Benchmarks/AccuracyBenchScreenVM.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The polling loop's wait under the test's hand: each wait is recorded and
// lasts until the test releases it.
struct HandClock {
    // Each wait appends its period here, and its index doubles as the wait's ticket, so entries
    // must never be removed while a test runs.
    QList<std::chrono::milliseconds> asked;
    // A count of tickets let through, not an index: with 1, the wait at index 0 may end while the
    // one at index 1 is still held.
    int released = 0;
    // Ends every wait whatever its ticket; set only at teardown.
    bool closed = false;
};

// The returned callable shares ownership of the clock, so the view model's copy and the fixture
// see the same counts.
Poller::Pause handPause(std::shared_ptr<HandClock> clock)
{
    return [clock](std::chrono::milliseconds period) -> QCoro::Task<> {
        // The ticket is read before the append, so the first wait gets 0 and needs released to
        // reach 1.
        const int mine = int(clock->asked.size());
        clock->asked.append(period);
        // Rechecked in 5 ms steps of real time, so a release takes effect on the next tick rather
        // than at once.
        while (clock->released <= mine && !clock->closed) {
            auto tick = QCoro::sleepFor(5ms);
            co_await tick;
        }
    };
}

// The speed reaches the server only through its environment, so it is fixed for the life of that
// server.
DevServer::Options workingAt(double speed)
{
    DevServer::Options options;
    options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QString::number(speed));
    return options;
}

// Slow enough that a run once started is still running when a test checks for it; the queue tests
// depend on that.
constexpr double kSlowWork = 0.002;
// Fast enough that runs finish within a test's wait, which the tests of results need.
constexpr double kFastWork = 40;

class AccuracyBenchScreenVMTest : public ::testing::Test {
protected:
    // The two model folders are what the view model later lists as its two models. They are
    // written before any test body calls start, which reads that list.
    explicit AccuracyBenchScreenVMTest(double speed = kSlowWork)
        : server(workingAt(speed))
    {
        for (const char* id : {"demo-model", "other-model"})
            TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + QString::fromLatin1(id)
                                     + QStringLiteral("/config.json"),
                                 R"({"model_type": "llama"})");
    }

    // The destructor body runs before any member is destroyed, so a wait still held is told to end
    // while the view model exists.
    ~AccuracyBenchScreenVMTest() override { clock->closed = true; }

    // The recorded body may be a JSON object or a string of JSON text, and both come back as an
    // object. A missing body gives an empty object, so a comparison fails instead of crashing.
    static QJsonObject bodyOf(const QJsonObject& request)
    {
        const QJsonValue body = request.value(QStringLiteral("body"));
        if (body.isObject())
            return body.toObject();
        return QJsonDocument::fromJson(body.toString().toUtf8()).object();
    }

    // Queues a run directly, as another client would.
    void queueDirectly(const QString& model, const QString& benchmark)
    {
        // This goes through the second client, so the view model learns of the run only at its
        // next status read. Tests use that to change the queue without the screen knowing.
        AccuracyQueueAddRequest request;
        request.modelId = model;
        request.benchmarks.insert(benchmark, 50);
        runTask(other.addAccuracyQueue(request));
    }

    // The benchmarks are toggled, not set: one that is already selected would be switched off. A
    // failed assertion here returns only from this helper, and the calling test goes on.
    void chooseAndAdd(const QString& model, const QStringList& benchmarks)
    {
        vm.setSelectedModelId(model);
        for (const QString& key : benchmarks)
            vm.toggleBenchmark(key);
        vm.addToQueue(client);
        ASSERT_TRUE(waitUntil([&] { return !vm.isAdding(); }));
    }

    // Lists the queue as the screen holds it, not as the server does, in the form
    // "other-model:gsm8k". The status is dereferenced unchecked, so a status read must have
    // succeeded first.
    QStringList queuedModels() const
    {
        QStringList models;
        for (const AccuracyQueueItem& item : vm.status()->queue)
            models << item.modelId + u':' + item.benchmarks.join(u',');
        return models;
    }

    // Member order matters. The server comes first because both clients take its port as they are
    // built, and the view model comes last so that it is destroyed before the clients, the clock
    // and the server.
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    VORNClient other{QStringLiteral("127.0.0.1"), server.port()};
    std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
    AccuracyBenchScreenVM vm{handPause(clock), nullptr};
};

// The same fixture with only the speed changed, for tests that need runs to finish.
class AccuracyBenchFastWorkTest : public AccuracyBenchScreenVMTest {
protected:
    AccuracyBenchFastWorkTest()
        : AccuracyBenchScreenVMTest(kFastWork)
    {
    }
};

}

TEST_F(AccuracyBenchScreenVMTest, NothingIsRequestedBeforeTheScreenIsFirstShown)
{
    vm.setSelectedModelId(QStringLiteral("demo-model"));
    vm.toggleBenchmark(QStringLiteral("mmlu"));
    // The predicate is never true, so this simply lets 100 ms pass for a stray request to reach
    // the server; the result is ignored on purpose.
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/bench/accuracy/queue/status")).isEmpty());
    EXPECT_TRUE(vm.models().isEmpty());
    EXPECT_FALSE(vm.status());
}

TEST_F(AccuracyBenchScreenVMTest, AddingSendsEachChosenBenchmarkWithItsSampleCount)
{
    runTask(vm.start(&client));
    EXPECT_EQ(vm.models().size(), 2);
    // Set before gsm8k is chosen, so the later toggle must keep the 0 and not put the default of
    // 100 in its place.
    vm.setSampleSize(QStringLiteral("gsm8k"), 0);
    vm.setSampleSize(QStringLiteral("mmlu_pro"), 50);  // not chosen: never sent
    vm.setEnableThinking(false);

    chooseAndAdd(QStringLiteral("demo-model"), {QStringLiteral("mmlu"), QStringLiteral("gsm8k")});

    const auto adds = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/bench/accuracy/queue/add"));
    ASSERT_EQ(adds.size(), 1);
    // The whole object is compared, so an extra key fails as well as a missing one. The 100 for
    // mmlu and the batch size of 4 were never set here: they are the view model's defaults.
    const QJsonObject expected{{"model_id", "demo-model"},
                               {"benchmarks", QJsonObject{{"mmlu", 100}, {"gsm8k", 0}}},
                               {"batch_size", 4},
                               {"enable_thinking", false}};
    EXPECT_EQ(bodyOf(adds.first()), expected);
    // The run is under way; the benchmarks are cleared, every other choice stays.
    ASSERT_TRUE(vm.status());
    // No wait of the polling loop has been released, so this status came with the add itself and
    // not from a later poll.
    EXPECT_TRUE(vm.status()->running);
    EXPECT_TRUE(vm.selectedBenchmarks().isEmpty());
    // The model is still chosen; the empty benchmark selection alone blocks another submit.
    EXPECT_FALSE(vm.canSubmit());
    EXPECT_EQ(vm.selectedModelId(), QStringLiteral("demo-model"));
    EXPECT_EQ(vm.sampleSize(QStringLiteral("gsm8k")), 0);
    EXPECT_EQ(vm.sampleSize(QStringLiteral("mmlu")), 100);
    EXPECT_EQ(vm.batchSize(), 4);
}

TEST_F(AccuracyBenchScreenVMTest, AnIncompleteOrRepeatedAddSendsNothing)
{
    runTask(vm.start(&client));
    vm.addToQueue(client);  // nothing chosen
    vm.toggleBenchmark(QStringLiteral("mmlu"));
    vm.addToQueue(client);  // no model
    vm.setSelectedModelId(QStringLiteral("demo-model"));
    vm.addToQueue(client);
    // Checked without letting events run: the flag must rise inside addToQueue itself, or the
    // second call right below would send a second request.
    EXPECT_TRUE(vm.isAdding());
    vm.addToQueue(client);  // one already in flight
    ASSERT_TRUE(waitUntil([&] { return !vm.isAdding(); }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/bench/accuracy/queue/add")).size(), 1);
}

TEST_F(AccuracyBenchScreenVMTest, ChoosingABenchmarkAgainKeepsItsSampleCount)
{
    const QString key = QStringLiteral("hellaswag");
    vm.toggleBenchmark(key);
    EXPECT_TRUE(vm.selectedBenchmarks().contains(key));
    // The fallback of -1 tells a missing key from a stored count, so choosing the benchmark must
    // really have stored 100.
    EXPECT_EQ(vm.sampleSizes().value(key, -1), 100);
    vm.setSampleSize(key, 0);
    vm.toggleBenchmark(key);
    EXPECT_FALSE(vm.selectedBenchmarks().contains(key));
    vm.toggleBenchmark(key);
    EXPECT_EQ(vm.sampleSize(key), 0);
}

TEST_F(AccuracyBenchScreenVMTest, AFailedActionNamesItAndStaysUntilTheNextAcceptedAdd)
{
    runTask(vm.start(&client));
    vm.cancelRunning(client);  // nothing runs: the server refuses
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("Failed to cancel: "))) << vm.lastError()->toStdString();
    // A successful refresh must not wipe the message, or the next poll would remove it before it
    // could be read.
    runTask(vm.start(&client));
    EXPECT_TRUE(vm.lastError().has_value());

    vm.setSelectedModelId(QStringLiteral("demo-model"));
    vm.toggleBenchmark(QStringLiteral("mmlu"));
    vm.addToQueue(client);
    // Checked before the reply is awaited: the error goes when the add is accepted locally, not
    // when the server answers.
    EXPECT_FALSE(vm.lastError().has_value());
    ASSERT_TRUE(waitUntil([&] { return !vm.isAdding(); }));
}

TEST_F(AccuracyBenchScreenVMTest, AFailedStatusReadKeepsTheStatusAndStillTakesTheResults)
{
    // Queued before the first read so that the held status says running, a value that differs from
    // an empty or default status.
    queueDirectly(QStringLiteral("demo-model"), QStringLiteral("mmlu"));
    runTask(vm.start(&client));
    ASSERT_TRUE(vm.status());
    // The status read now fails while the results read succeeds with one canned record, which
    // shows whether one failure stops the other read.
    server.setFaults({{"GET /admin/api/bench/accuracy/queue/status", QJsonObject{{"status", 500}}},
                      {"GET /admin/api/bench/accuracy/results",
                       QJsonObject{{"status", 200},
                                   {"body", QJsonObject{{"running", true},
                                                        {"results", QJsonArray{QJsonObject{
                                                                        {"benchmark", "mmlu"},
                                                                        {"model_id", "demo-model"},
                                                                        {"accuracy", 0.5},
                                                                        {"correct", 1},
                                                                        {"total", 2},
                                                                        {"time_s", 1.0},
                                                                        {"thinking_used", false}}}}}}}}});
    runTask(vm.start(&client));
    // Still true from the first start, since the second one got only a 500 for the status.
    EXPECT_TRUE(vm.status()->running);
    EXPECT_EQ(vm.results().size(), 1);
    // A failed background read is not reported as an error; that message is for actions.
    EXPECT_FALSE(vm.lastError().has_value());
}

TEST_F(AccuracyBenchScreenVMTest, PollsEveryTwoSecondsWhileTheQueueIsBusyAndEightOtherwise)
{
    const auto status = [](bool running, QJsonArray queue) {
        return QJsonObject{{"status", 200}, {"body", QJsonObject{{"running", running}, {"queue", queue}}}};
    };
    const QJsonArray oneWaiting{QJsonObject{{"model_id", "demo-model"}, {"benchmarks", QJsonArray{"mmlu"}}}};
    // Each reply is the one served to the status read just before the wait whose period is
    // checked. The last row therefore expects 2 s, because the row before it left a waiting entry
    // in the held status.
    const struct {
        const char* what;
        QJsonObject reply;
        std::chrono::milliseconds period;
    } cases[] = {
        {"no status yet", QJsonObject{{"status", 500}}, 8s},
        {"running", status(true, {}), 2s},
        {"idle again", status(false, {}), 8s},
        {"waiting, nothing running", status(false, oneWaiting), 2s},
        {"a failed read keeps the last status", QJsonObject{{"status", 500}}, 2s},
    };
    // Installed before start, so the first read already fails and the first wait is chosen with no
    // status at all.
    server.setFaults({{"GET /admin/api/bench/accuracy/queue/status", cases[0].reply}});
    runTask(vm.start(&client));
    ASSERT_TRUE(vm.isPolling());
    for (const auto& c : cases) {
        // The loop sleeps before it polls: its wait follows the status held then.
        const int cycle = int(&c - cases);
        // The row number equals the wait's ticket: row 1 checks asked[1], the wait that follows
        // the first released poll.
        ASSERT_TRUE(waitUntil([&] { return clock->asked.size() > cycle; })) << c.what;
        EXPECT_EQ(clock->asked.at(cycle), c.period) << c.what;
        if (cycle + 1 < int(std::size(cases)))
            server.setFaults({{"GET /admin/api/bench/accuracy/queue/status", cases[cycle + 1].reply}});
        // The count is taken before the release, so the wait below sees only a poll that this
        // release caused. The next reply is also in place by now; set later, the poll could still
        // get the old one.
        const auto polled = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/bench/accuracy/queue/status"));
        ++clock->released;
        ASSERT_TRUE(waitUntil([&] {
            return server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/bench/accuracy/queue/status")).size()
                > polled.size();
        })) << c.what;
    }
}

TEST_F(AccuracyBenchScreenVMTest, ShowingTheScreenAgainLeavesOneLoop)
{
    runTask(vm.start(&client));
    runTask(vm.start(&client));
    // One wait for each start; releasing before both are recorded would not test the older loop.
    ASSERT_TRUE(waitUntil([&] { return clock->asked.size() == 2; }));
    // Both loops are waiting; releasing both lets only the newer one poll and wait again.
    clock->released = 2;
    // The third wait holds ticket 2, and released is 2, so it stays held and the count cannot grow
    // through the surviving loop.
    ASSERT_TRUE(waitUntil([&] { return clock->asked.size() == 3; }));
    // Gives an older loop that wrongly survived 200 ms to record a fourth wait.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(clock->asked.size(), 3);
}

TEST_F(AccuracyBenchScreenVMTest, RemovingAfterTheQueueMovedOnRemovesOnlyTheRunPressed)
{
    queueDirectly(QStringLiteral("demo-model"), QStringLiteral("mmlu"));    // runs
    queueDirectly(QStringLiteral("other-model"), QStringLiteral("gsm8k"));  // waits at 0
    queueDirectly(QStringLiteral("demo-model"), QStringLiteral("mbpp"));    // waits at 1
    runTask(vm.start(&client));
    ASSERT_EQ(queuedModels(), (QStringList{"other-model:gsm8k", "demo-model:mbpp"}));

    // The head starts behind the screen's back: the row pressed has left the queue.
    runTask(other.cancelAccuracyBench());
    // Row 0 on the screen is still other-model:gsm8k, but row 0 on the server is now
    // demo-model:mbpp. Deleting by the index pressed would remove the wrong run.
    vm.removeFromQueue(client, 0);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_EQ(*vm.lastError(), QStringLiteral("Nothing removed: the run has already started or left the queue."));
    // The list has also been brought up to date, and mbpp is still in it.
    EXPECT_EQ(queuedModels(), (QStringList{"demo-model:mbpp"}));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/admin/api/bench/accuracy/queue/0")).isEmpty());

    // An entry ahead of the row pressed goes: the row is removed where it is now.
    queueDirectly(QStringLiteral("other-model"), QStringLiteral("bbq"));
    runTask(vm.start(&client));
    ASSERT_EQ(queuedModels(), (QStringList{"demo-model:mbpp", "other-model:bbq"}));
    runTask(other.removeAccuracyQueue(0));
    // Row 1 is other-model:bbq on the screen; the other client has just removed mbpp, so bbq now
    // sits at 0 on the server.
    vm.removeFromQueue(client, 1);
    ASSERT_TRUE(waitUntil([&] { return vm.status()->queue.isEmpty(); }));
    // One of the two deletes is the other client's own, the second is the view model's with the
    // corrected index.
    EXPECT_EQ(server.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/admin/api/bench/accuracy/queue/0")).size(), 2);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/admin/api/bench/accuracy/queue/1")).isEmpty());
}

TEST_F(AccuracyBenchFastWorkTest, FinishedRunsArriveAsResultsAndClearAllEmptiesThem)
{
    runTask(vm.start(&client));
    chooseAndAdd(QStringLiteral("demo-model"), {QStringLiteral("mmlu"), QStringLiteral("humaneval")});
    // The polling loop is held by the clock, so the predicate refreshes the view model itself on
    // each try. It also waits for running to fall, so that no run is left to add results later.
    ASSERT_TRUE(waitUntil([&] {
        runTask(vm.start(&client));
        return vm.results().size() == 2 && !vm.status()->running;
    }));
    QStringList ids;
    for (const AccuracyResultDTO& result : vm.results())
        ids << result.id();
    // Sorted because the order in which results arrive is not part of what is tested.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"humaneval::demo-model", "mmlu::demo-model"}));

    // The list empties as soon as the server agrees, before the poll that follows answers.
    server.setFaults({{"GET /admin/api/bench/accuracy/results", QJsonObject{{"delay", 1.0}}}});
    vm.resetResults(client);
    // The limit is below the one second delay put on the results read, so the list can only have
    // been emptied by the reset itself.
    ASSERT_TRUE(waitUntil([&] { return vm.results().isEmpty(); }, 900ms));
    server.setFaults({});
    // With the delay gone, a fresh read confirms that the server dropped the results too.
    runTask(vm.start(&client));
    EXPECT_TRUE(vm.results().isEmpty());
}

// A read of the results sent before Clear All and answered after it brings
// back what was cleared; it is dropped.
TEST_F(AccuracyBenchFastWorkTest, AResultsReadSentBeforeClearAllDoesNotBringThemBack)
{
    runTask(vm.start(&client));
    chooseAndAdd(QStringLiteral("demo-model"), {QStringLiteral("mmlu")});
    ASSERT_TRUE(waitUntil([&] {
        runTask(vm.start(&client));
        return vm.results().size() == 1 && !vm.status()->running;
    }));
    const QString path = QStringLiteral("/admin/api/bench/accuracy/results");
    server.setFaults({{QStringLiteral("GET ") + path, QJsonObject{{"trickle", 0.0005}, {"times", 1}}}});
    // Forgets the earlier reads of the same path, so the wait below can only be met by the slow
    // one.
    server.clearRequests();
    auto restarting = vm.start(&client);  // its read of the results comes back slowly
    // The read must have reached the server before the reset, or it would be answered with an
    // already empty list and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(QStringLiteral("GET"), path).isEmpty(); }));

    vm.resetResults(client);
    ASSERT_TRUE(waitUntil([&] { return vm.results().isEmpty(); }));
    bool cameBack = false;
    // Connected once the list is empty, and the flag latches: results that came back for a moment
    // are caught even if a later update clears them again.
    QObject::connect(&vm, &AccuracyBenchScreenVM::resultsChanged, [&] { cameBack = cameBack || !vm.results().isEmpty(); });
    runTask(std::move(restarting));
    // Waits for answers still under way, so that none can arrive after the checks.
    ASSERT_TRUE(server.waitUntilAnswered());
    EXPECT_FALSE(cameBack);
    EXPECT_TRUE(vm.results().isEmpty());
}
