// The context benchmark view model against the development server: the models
// and sizes it offers, a run from its start to the applied result, the end of a
// run the server no longer knows, a cancel pressed while a run is starting and
// the long-prompt handling with its rollback.
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"
#include "Net/DTO/ContextBenchStatusResponse.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Model ids and the context length each one's config declares (0: none).
const QList<std::pair<QString, qint64>> kModels{
    {QStringLiteral("beta-262k"), 262144}, {QStringLiteral("Alpha-40k"), 40000}, {QStringLiteral("gamma-8k"), 8192},
    {QStringLiteral("delta-plain"), 0},    {QStringLiteral("eps-zero"), -1},     {QStringLiteral("zeta-128k"), 131072},
};

// Stands in for the poller's wait: whatever interval is asked for, it sleeps 20 ms, so status
// changes reach the view model quickly. The lambda captures nothing, so the coroutine cannot
// resume into a closure that is already gone.
Poller::Pause quickPause()
{
    return [](std::chrono::milliseconds) -> QCoro::Task<> {
        auto wait = QCoro::sleepFor(20ms);
        co_await wait;
    };
}

// Each test gets its own server, a client on that server's port and a view model already started
// with the client. Tests act on the view model, let waitUntil run until a state is reached, then
// ask the server directly, through the client or its request log, whether it agrees.
class ContextBenchVMTest : public ::testing::Test {
protected:
    // Static because it is called while the server member is being initialized, before the other
    // members exist.
    static DevServer::Options options()
    {
        DevServer::Options options;
        options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("6"));
        return options;
    }

    ContextBenchVMTest() : server(options())
    {
        for (const auto& [id, length] : kModels) {
            QJsonObject config{{"model_type", "llama"}};
            // Three shapes of config come out of the table: a positive length is written as it is,
            // 0 leaves the key out, and -1 writes an explicit 0.
            if (length > 0)
                config.insert("max_position_embeddings", length);
            else if (length < 0)
                config.insert("max_position_embeddings", 0);
            TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + id + QStringLiteral("/config.json"),
                                 QJsonDocument(config).toJson());
        }
        // Must follow the config files, since starting loads the model list. The task has finished
        // when the constructor returns, so tests can read the models without waiting.
        runTask(vm.start(&client));
    }

    // Asks the server rather than the view model, so a test can also check a run the view model
    // has moved on from.
    QString statusOf(const QString& benchId) { return runTask(client.getContextBenchStatus(benchId)).status; }

    // The body the server received with the first request of this method and path.
    QJsonObject sentBody(const char* method, const char* path)
    {
        // With no such request the value is a default one and the result an empty object, so a
        // comparison fails instead of reading out of range. The body may be logged as an object or
        // as JSON text; both are handled.
        const QJsonValue body = server.requestsTo(method, path).value(0).value(QStringLiteral("body"));
        return body.isObject() ? body.toObject() : QJsonDocument::fromJson(body.toString().toUtf8()).object();
    }

    // The order of these three matters: the client's initializer reads the server's port, and the
    // view model, which is given a pointer to the client, is destroyed before it.
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    ContextBenchScreenVM vm{quickPause(), nullptr};
};

}

TEST_F(ContextBenchVMTest, OffersRealModelsByIdAndTheSizesEachCanHold)
{
    QStringList ids;
    for (const ModelDTO& model : vm.models())
        ids << model.id;
    // Sorted by id, whereas kModels lists beta first.
    EXPECT_EQ(ids, (QStringList{"Alpha-40k", "beta-262k", "delta-plain", "eps-zero", "gamma-8k", "zeta-128k"}));
    EXPECT_FALSE(vm.canRun());

    // A size equal to the declared length still counts as fitting, so 131072 is offered to
    // zeta-128k. A model shorter than the smallest size, such as gamma-8k with 8192, keeps that
    // one size. Where no usable length is known (nothing selected, an unlisted id, no key, or a
    // zero) the full list stays.
    const QList<qint64> all = ContextBenchScreenVM::targetOptions();
    const struct {
        const char* model;
        QList<qint64> offered;
    } table[] = {
        {"", all},
        {"not-listed", all},
        {"beta-262k", {16384, 32768, 65536, 131072, 262144}},
        {"zeta-128k", {16384, 32768, 65536, 131072}},
        {"Alpha-40k", {16384, 32768}},
        {"gamma-8k", {16384}},
        {"delta-plain", all},
        {"eps-zero", all},
    };
    for (const auto& row : table) {
        vm.setSelectedModelId(QString::fromLatin1(row.model));
        EXPECT_EQ(vm.availableTargetOptions(), row.offered) << row.model;
    }
}

TEST_F(ContextBenchVMTest, ClampingMovesTheTargetDownOnlyAsFarAsTheModelNeeds)
{
    // Of the sizes 40000 can hold, 32768 is the largest, so the target lands there and not on
    // 16384.
    vm.setSelectedModelId(QStringLiteral("Alpha-40k"));
    vm.clampTargetToModel();
    EXPECT_EQ(vm.targetTokens(), 32768);
    vm.setSelectedModelId(QStringLiteral("beta-262k"));
    vm.clampTargetToModel();
    EXPECT_EQ(vm.targetTokens(), 32768);  // never raised again on its own
    // Twice what beta-262k declares, so the clamp brings it to exactly 262144.
    vm.setTargetTokens(524288);
    vm.clampTargetToModel();
    EXPECT_EQ(vm.targetTokens(), 262144);
    // Without a declared length there is nothing to clamp to, and the largest size stays.
    vm.setSelectedModelId(QStringLiteral("delta-plain"));
    vm.setTargetTokens(524288);
    vm.clampTargetToModel();
    EXPECT_EQ(vm.targetTokens(), 524288);
}

TEST_F(ContextBenchVMTest, ARunReportsProgressThenAppliesItsResultToTheModel)
{
    vm.setSelectedModelId(QStringLiteral("Alpha-40k"));
    vm.clampTargetToModel();
    vm.runBenchmark(client);
    // The running state is set by the call itself, before any answer from the server, and it
    // blocks a second start.
    EXPECT_TRUE(vm.running());
    EXPECT_FALSE(vm.canRun());
    ASSERT_TRUE(waitUntil([&] { return !vm.message().isEmpty() && vm.progress() > 0; }));
    EXPECT_TRUE(vm.running());
    // Compares the whole body, so an extra key would fail as well. The target is the clamped one.
    EXPECT_EQ(sentBody("POST", "/admin/api/bench/context/start"),
              (QJsonObject{{"model_id", "Alpha-40k"}, {"target_tokens", 32768}}));

    ASSERT_TRUE(waitUntil([&] { return !vm.running(); }, 20s));
    ASSERT_TRUE(vm.result());
    EXPECT_EQ(vm.result()->modelId, QStringLiteral("Alpha-40k"));
    EXPECT_EQ(vm.result()->targetTokens, 32768);
    // The applied size may be below the target, so only the upper bound is checked.
    EXPECT_LE(vm.result()->appliedTokens, 32768);
    EXPECT_TRUE(vm.result()->applied);
    EXPECT_FALSE(vm.isPolling());
    EXPECT_FALSE(vm.lastError());

    // Reads the model's settings back from the server to show that the result was stored there and
    // not just reported.
    const ListModelsResponse listed = runTask(client.listModels());
    const auto model = std::find_if(listed.models.begin(), listed.models.end(),
                                     [](const ModelDTO& m) { return m.id == QStringLiteral("Alpha-40k"); });
    // These two stop the test, because the lines after them dereference the iterator and the
    // optional settings.
    ASSERT_NE(model, listed.models.end());
    ASSERT_TRUE(model->settings);
    EXPECT_EQ(model->settings->maxContextWindow, vm.result()->appliedTokens);
}

TEST_F(ContextBenchVMTest, ARunTheServerNoLongerKnowsEndsWithItsAnswer)
{
    vm.setSelectedModelId(QStringLiteral("delta-plain"));
    vm.runBenchmark(client);
    // Once the id is known the start request has been answered, so the fault below hits only the
    // status requests that follow.
    ASSERT_TRUE(waitUntil([&] { return vm.currentBenchId().has_value(); }));
    // As after a restart of the server: every status request is a 404.
    server.setFaults(QJsonObject{{"GET /admin/api/bench/context/*", QJsonObject{{"status", 404}}}});
    ASSERT_TRUE(waitUntil([&] { return !vm.running(); }));
    EXPECT_FALSE(vm.isPolling());
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("HTTP 404"))) << vm.lastError()->toStdString();
    // The model is still selected, so a new run can be started after the failure.
    EXPECT_TRUE(vm.canRun());
}

TEST_F(ContextBenchVMTest, ACancelPressedWhileStartingReachesTheNewRunOnly)
{
    vm.setSelectedModelId(QStringLiteral("gamma-8k"));
    vm.runBenchmark(client);
    // The first run has to finish, so that the view model holds the id of an old run which a
    // misdirected cancel could reach.
    ASSERT_TRUE(waitUntil([&] { return !vm.running(); }, 20s));
    const QString first = vm.currentBenchId().value();
    ASSERT_EQ(statusOf(first), QStringLiteral("completed"));

    vm.runBenchmark(client);
    // Starting clears the old id and result at once. The test does not run the event loop before
    // the cancel below, so that cancel comes while no run has an id yet.
    EXPECT_FALSE(vm.currentBenchId());
    EXPECT_FALSE(vm.result());
    vm.cancelBenchmark(client);
    EXPECT_TRUE(vm.running());  // held until the server names the run
    ASSERT_TRUE(waitUntil([&] { return !vm.running(); }));
    const QString second = vm.currentBenchId().value();
    EXPECT_NE(second, first);
    EXPECT_EQ(statusOf(second), QStringLiteral("cancelled"));
    // The old run keeps its own end state, so the cancel went to the second id alone.
    EXPECT_EQ(statusOf(first), QStringLiteral("completed"));
    EXPECT_FALSE(vm.isPolling());
}

TEST_F(ContextBenchVMTest, TheLongPromptHandlingIsSavedAtOnceAndRolledBackOnFailure)
{
    EXPECT_EQ(vm.prefillPriority(), QStringLiteral("context"));
    vm.setPrefillPriority(QStringLiteral("speed"), client);
    // The new value shows at once, before the server has confirmed it.
    EXPECT_EQ(vm.prefillPriority(), QStringLiteral("speed"));
    ASSERT_TRUE(waitUntil([&] {
        const GlobalSettingsDTO settings = runTask(client.getGlobalSettings());
        return settings.scheduler && settings.scheduler->prefillPriority == QStringLiteral("speed");
    }));
    const auto posts = [&] { return server.requestsTo("POST", "/admin/api/global-settings").size(); };
    EXPECT_EQ(posts(), 1);
    // Only the changed setting is sent, not the whole set.
    EXPECT_EQ(sentBody("POST", "/admin/api/global-settings"), (QJsonObject{{"prefill_priority", "speed"}}));
    // The value is already held, so no second request is expected.
    vm.setPrefillPriority(QStringLiteral("speed"), client);
    EXPECT_EQ(posts(), 1);

    // With saving made to fail, the new value still shows first. Once the error arrives, the view
    // model is back at "speed", the last value the server accepted.
    server.setFaults(QJsonObject{{"POST /admin/api/global-settings", QJsonObject{{"status", 500}}}});
    vm.setPrefillPriority(QStringLiteral("context"), client);
    EXPECT_EQ(vm.prefillPriority(), QStringLiteral("context"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_EQ(vm.prefillPriority(), QStringLiteral("speed"));

    // A fresh mirror reads what the server holds; during a run nothing changes.
    server.setFaults({});
    // A second view model shares no state with the first, so the value it shows after starting has
    // to come from the server.
    ContextBenchScreenVM fresh(quickPause(), nullptr);
    runTask(fresh.start(&client));
    EXPECT_EQ(fresh.prefillPriority(), QStringLiteral("speed"));
    fresh.setSelectedModelId(QStringLiteral("gamma-8k"));
    fresh.runBenchmark(client);
    // The run started just above locks the setting, so this call leaves "speed" in place.
    fresh.setPrefillPriority(QStringLiteral("context"), client);
    EXPECT_EQ(fresh.prefillPriority(), QStringLiteral("speed"));
    // Ends the run before the local view model goes out of scope.
    fresh.cancelBenchmark(client);
    ASSERT_TRUE(waitUntil([&] { return !fresh.running(); }));
}
