// The models view model against the development server: polling, the loaded
// models, the actions and their failures.
#include "AppView/RequestLog.h"

#include "AppView/ViewModels/Models/ModelsScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives each test a server with three models that are neither loaded nor favourites. They are
// written as beta, alpha, gamma, out of alphabetical order, so a sorted list cannot come from the
// order of creation.
class ModelsScreenVMTest : public ::testing::Test {
protected:
    ModelsScreenVMTest()
    {
        for (const char* id : {"beta-7b", "alpha-3b", "gamma-1b"})
            addModel(QString::fromLatin1(id));
    }

    // A folder with just a config file has no source repository, which the update tests rely on.
    void addModel(const QString& id)
    {
        TestFiles::writeText(server.basePath() + QStringLiteral("/models/") + id + QStringLiteral("/config.json"),
                             R"({"model_type": "llama"})");
    }

    // Keeps the order of the models, so one comparison checks both which models are listed and how
    // they are sorted.
    QStringList ids(const QList<ModelDTO>& models) const
    {
        QStringList result;
        for (const ModelDTO& model : models)
            result << model.id;
        return result;
    }

    // Refreshes once through the polling client, without leaving a poll running.
    void refreshed(ModelsScreenVM& vm)
    {
        vm.start(&client);
        vm.stop();
        runTask(vm.refresh());
    }

    // Answers with status 200 and a body that says success is false, so the refusal can be seen in
    // the body alone and not in the HTTP status. The tests remove the fault themselves with
    // setFaults({}) before they expect an action to succeed.
    void rejectNext(const QString& key, const QString& message)
    {
        server.setFaults({{key, QJsonObject{{"status", 200},
                                            {"body", QJsonObject{{"success", false}, {"message", message}}}}}});
    }

    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

}

TEST_F(ModelsScreenVMTest, PollingListsSortedModelsAtOnceAndOnlyWhileStarted)
{
    ModelsScreenVM vm(10ms);
    EXPECT_FALSE(vm.isPolling());
    vm.start(&client);
    vm.start(&client);  // a second start replaces the first loop
    EXPECT_TRUE(vm.isPolling());
    ASSERT_TRUE(waitUntil([&] { return vm.allModels().size() == 3; }));
    EXPECT_EQ(ids(vm.allModels()), (QStringList{"alpha-3b", "beta-7b", "gamma-1b"}));
    // The two starts can account for two requests sent at once; four show that the loop goes on
    // repeating.
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", "/admin/api/models").size() >= 4; }));

    vm.stop();
    EXPECT_FALSE(vm.isPolling());
    runTask(QCoro::sleepFor(50ms));  // lets a request already in flight land
    // The order matters: wait for late requests, empty the log, then watch. At an interval of 10
    // ms, 60 ms leaves room for several polls if the loop were still alive.
    server.clearRequests();
    runTask(QCoro::sleepFor(60ms));
    EXPECT_TRUE(server.requestsTo("GET", "/admin/api/models").isEmpty());
}

// A screen may rebuild itself on allModelsChanged, so the signal must stay quiet when a poll
// brings the same list.
TEST_F(ModelsScreenVMTest, UnchangedPollDoesNotNotifyAndFailureKeepsTheList)
{
    ModelsScreenVM vm(10ms);
    refreshed(vm);
    ASSERT_EQ(vm.allModels().size(), 3);
    // Connected after the first refresh, so the list's first arrival is not counted. The counter
    // must then stay at 0 through an unchanged poll, a failed one and the recovery.
    int changed = 0;
    QObject::connect(&vm, &ModelsScreenVM::allModelsChanged, [&] { ++changed; });
    runTask(vm.refresh());
    EXPECT_EQ(changed, 0);

    // A failed poll sets the error but leaves the three models in place, and the next good poll
    // clears that error.
    server.setFaults({{"/admin/api/models", QJsonObject{{"status", 500}}}});
    runTask(vm.refresh());
    ASSERT_TRUE(vm.lastError());
    EXPECT_EQ(vm.allModels().size(), 3);

    server.setFaults({});
    runTask(vm.refresh());
    EXPECT_FALSE(vm.lastError());
    EXPECT_EQ(changed, 0);
}

TEST_F(ModelsScreenVMTest, LoadUnloadAndFavouriteRefreshTheList)
{
    ModelsScreenVM vm(10ms);
    refreshed(vm);

    vm.load(QStringLiteral("beta-7b"), client);
    // Polling is stopped here, so the change can only come from the refresh that the action itself
    // makes.
    ASSERT_TRUE(waitUntil([&] { return ids(vm.activeModels()) == QStringList{"beta-7b"}; }));
    // A model becomes active before it has finished loading. Nothing polls, so the condition
    // refreshes on each try until the loaded flag is set. value(0) returns a default model when
    // the list is empty, where an index would be out of range.
    ASSERT_TRUE(waitUntil([&] {
        runTask(vm.refresh());
        return vm.activeModels().value(0).loaded;
    }));

    vm.setFavorite(QStringLiteral("gamma-1b"), true, client);
    ASSERT_TRUE(waitUntil([&] { return vm.allModels().value(0).isFavorite == true; }));
    EXPECT_EQ(vm.allModels().value(0).id, QStringLiteral("gamma-1b"));  // favourites first
    const QList<QJsonObject> puts = server.requestsTo("PUT", "/admin/api/models/gamma-1b/settings");
    ASSERT_EQ(puts.size(), 1);
    const QByteArray body = puts[0].value(QStringLiteral("body")).toString().toUtf8();
    // The body holds the one changed field and nothing else, so a favourite click does not send
    // other settings along.
    EXPECT_EQ(QJsonDocument::fromJson(body).object(), (QJsonObject{{"is_favorite", true}}));

    vm.unload(QStringLiteral("beta-7b"), client);
    ASSERT_TRUE(waitUntil([&] { return vm.activeModels().isEmpty(); }));
    EXPECT_FALSE(vm.lastError());
}

// The first two checks run before control returns to the event loop: remove() must take back the
// question and mark the deletion as running without waiting for the server.
TEST_F(ModelsScreenVMTest, RemoveDeletesTheFolderAndClearsItsState)
{
    ModelsScreenVM vm(10ms);
    refreshed(vm);
    vm.setPendingRemoveID(QStringLiteral("alpha-3b"));
    vm.remove(QStringLiteral("alpha-3b"), client);
    EXPECT_FALSE(vm.pendingRemoveID());
    EXPECT_EQ(vm.deletingID(), QStringLiteral("alpha-3b"));
    // The id is cleared only after the list has been refreshed, which is why the next check needs
    // no wait of its own.
    ASSERT_TRUE(waitUntil([&] { return !vm.deletingID(); }));
    EXPECT_EQ(ids(vm.allModels()), (QStringList{"beta-7b", "gamma-1b"}));
    EXPECT_FALSE(QFile::exists(server.basePath() + QStringLiteral("/models/alpha-3b")));
    EXPECT_FALSE(vm.lastError());
}

// A poll still in flight when a removal refreshes the list lands after it;
// what it brings was true before the removal and must not bring the model back.
TEST_F(ModelsScreenVMTest, AListAskedForBeforeTheRemovalDoesNotBringTheModelBack)
{
    // The fault is limited to one use, so it hits the first poll and the removal's own refresh is
    // answered normally.
    server.setFaults({{"GET /admin/api/models", QJsonObject{{"trickle", 0.0003}, {"times", 1}}}});
    // With an hour between polls, the loop adds no further request during the test.
    ModelsScreenVM vm(1h);
    vm.start(&client);  // its first poll is sent at once, and comes back slowly
    vm.stop();
    bool cameBack = false;
    // Looks at every change and not just the final list, so the model is noticed even if it
    // returns for a moment and vanishes again.
    QObject::connect(&vm, &ModelsScreenVM::allModelsChanged,
                     [&] { cameBack = cameBack || ids(vm.allModels()).contains(QStringLiteral("alpha-3b")); });

    vm.remove(QStringLiteral("alpha-3b"), client);
    ASSERT_TRUE(waitUntil([&] { return !vm.deletingID(); }));
    EXPECT_EQ(ids(vm.allModels()), (QStringList{"beta-7b", "gamma-1b"}));
    // Until the slow reply has gone out the checks below would prove nothing, as the outdated list
    // could still arrive.
    ASSERT_TRUE(server.waitUntilAnswered());
    EXPECT_FALSE(cameBack);
    EXPECT_EQ(ids(vm.allModels()), (QStringList{"beta-7b", "gamma-1b"}));
}

// A reply that says `success: false` is a failure: its message reaches the
// footer and outlives the polls that follow, until an action succeeds.
TEST_F(ModelsScreenVMTest, RejectedActionsShowTheServersMessageAndKeepIt)
{
    // Pairs the request to be refused with the action that sends it.
    struct Case {
        const char* fault;
        std::function<void(ModelsScreenVM&, VORNClient&)> act;
    };
    const Case cases[] = {
        {"DELETE /admin/api/hf/models/alpha-3b",
         [](ModelsScreenVM& vm, VORNClient& c) { vm.remove(QStringLiteral("alpha-3b"), c); }},
        {"POST /admin/api/models/alpha-3b/load",
         [](ModelsScreenVM& vm, VORNClient& c) { vm.load(QStringLiteral("alpha-3b"), c); }},
        {"POST /admin/api/models/alpha-3b/unload",
         [](ModelsScreenVM& vm, VORNClient& c) { vm.unload(QStringLiteral("alpha-3b"), c); }},
        {"PUT /admin/api/models/alpha-3b/settings",
         [](ModelsScreenVM& vm, VORNClient& c) { vm.setFavorite(QStringLiteral("alpha-3b"), true, c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new view model for each case, so that a message left by the case before cannot pass
        // for this one.
        ModelsScreenVM vm(10ms);
        refreshed(vm);
        rejectNext(QString::fromLatin1(c.fault), QStringLiteral("Model is busy"));
        c.act(vm, client);
        // Waits for both conditions, since a refused removal must also end its deleting state; the
        // other actions leave that id empty throughout.
        ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value() && !vm.deletingID(); }));
        EXPECT_EQ(vm.lastError(), QStringLiteral("Model is busy"));
        // This poll succeeds and still must not clear the message. An error from an action is
        // therefore kept apart from an error of a poll, which the next good poll does clear.
        runTask(vm.refresh());
        EXPECT_EQ(vm.lastError(), QStringLiteral("Model is busy"));
        EXPECT_EQ(vm.allModels().size(), 3);
        // Without this the next view model would start with the old refusal still in force.
        server.setFaults({});
    }

    // Polls come and go under it: the message stays until an action succeeds.
    ModelsScreenVM polled(10ms);
    polled.start(&client);
    ASSERT_TRUE(waitUntil([&] { return polled.allModels().size() == 3; }));
    rejectNext(QStringLiteral("DELETE /admin/api/hf/models/alpha-3b"), QStringLiteral("Model is busy"));
    polled.remove(QStringLiteral("alpha-3b"), client);
    ASSERT_TRUE(waitUntil([&] { return polled.lastError().has_value() && !polled.deletingID(); }));
    server.setFaults({});
    // Emptied so that the five requests awaited next were sent after the refusal.
    server.clearRequests();
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("GET", "/admin/api/models").size() >= 5; }));
    EXPECT_EQ(polled.lastError(), QStringLiteral("Model is busy")) << "gone with a poll";
    // The message goes with the success of any action, not just a repeat of the refused one: here
    // it is a favourite on another model.
    polled.setFavorite(QStringLiteral("beta-7b"), true, client);
    ASSERT_TRUE(waitUntil([&] { return !polled.lastError().has_value(); }));
    polled.stop();
}

// None of the three models has a source repository, so there is nothing to compare. The request is
// sent all the same, with an empty list, and the status line says that no model was eligible.
TEST_F(ModelsScreenVMTest, UpdateCheckWithoutDownloadedModelsSendsAnEmptyListAndSaysSo)
{
    ModelsScreenVM vm(10ms);
    runTask(vm.checkForUpdates(client));
    EXPECT_FALSE(vm.isCheckingUpdates());
    EXPECT_EQ(vm.updateStatus(), QStringLiteral("No eligible models to check."));
    EXPECT_FALSE(vm.update(QStringLiteral("alpha-3b")));
    const QList<QJsonObject> checks = server.requestsTo("POST", "/admin/api/hf/updates");
    ASSERT_EQ(checks.size(), 1);
    const QByteArray body = checks[0].value(QStringLiteral("body")).toString().toUtf8();
    EXPECT_EQ(QJsonDocument::fromJson(body).object(),
              (QJsonObject{{"repo_ids", QJsonArray{}}, {"hf_token", QString()}}));

    // The fault is on the list of downloaded models and not on the update request, and the check
    // must still report it. Only the start of the text is compared, because the rest depends on
    // the error.
    server.setFaults({{"/admin/api/hf/models", QJsonObject{{"status", 500}}}});
    runTask(vm.checkForUpdates(client));
    ASSERT_TRUE(vm.updateStatus());
    EXPECT_TRUE(vm.updateStatus()->startsWith(QStringLiteral("Could not check for model updates: ")));
}

TEST_F(ModelsScreenVMTest, AnUpdateIsReviewedOnItsFilesAndStartedOnce)
{
    // A downloaded model whose weights differ from the hub's.
    const QString folder = server.basePath() + QStringLiteral("/models/Qwen3-0.6B-4bit");
    TestFiles::writeText(folder + QStringLiteral("/config.json"), R"({"model_type": "qwen3"})");
    TestFiles::writeText(folder + QStringLiteral("/.vorn-source.json"),
                         R"({"repo_id": "mlx-community/Qwen3-0.6B-4bit", "hub": "hf"})");
    TestFiles::writeText(folder + QStringLiteral("/model.safetensors"), "older weights");
    ModelsScreenVM vm(10ms);
    runTask(vm.checkForUpdates(client));
    const std::optional<HFModelUpdateDTO> update = vm.update(QStringLiteral("Qwen3-0.6B-4bit"));
    ASSERT_TRUE(update) << (vm.updateStatus() ? vm.updateStatus()->toStdString() : "");
    // The update must name files to fetch, as the review is about them.
    EXPECT_GT(update->files, 0);

    // A model without a repository leaves the target empty; the call does nothing instead of
    // opening an empty card.
    vm.reviewUpdate(QStringLiteral("alpha-3b"));
    EXPECT_FALSE(vm.updateTarget()) << "no repository, no review";
    vm.reviewUpdate(QStringLiteral("Qwen3-0.6B-4bit"));
    ASSERT_TRUE(vm.updateTarget());
    // The target carries the repository's id, while the review was asked for by the model's folder
    // name.
    EXPECT_EQ(*vm.updateTarget(), (ModelCardTarget{QStringLiteral("mlx-community/Qwen3-0.6B-4bit"),
                                                   ModelCardSource::huggingFace, ModelCardTab::files}));

    // A failed start keeps the update and says why in the status line.
    server.setFaults({{"POST /admin/api/hf/download", QJsonObject{{"status", 500}}}});
    // No file list is passed here; the later attempt names the one file to fetch.
    EXPECT_FALSE(runTask(vm.startUpdate(QStringLiteral("mlx-community/Qwen3-0.6B-4bit"), std::nullopt, client)));
    ASSERT_TRUE(vm.updateStatus());
    EXPECT_TRUE(vm.updateStatus()->startsWith(QStringLiteral("Could not start the model update: ")));
    // The update is still offered, so the user can try again.
    EXPECT_TRUE(vm.update(QStringLiteral("Qwen3-0.6B-4bit")));

    server.setFaults({});
    const QList<QString> files{QStringLiteral("model.safetensors")};
    EXPECT_TRUE(runTask(vm.startUpdate(QStringLiteral("mlx-community/Qwen3-0.6B-4bit"), files, client)));
    // It is withdrawn as soon as the start is accepted, without waiting for the download to end.
    EXPECT_FALSE(vm.update(QStringLiteral("Qwen3-0.6B-4bit"))) << "the badge goes at once";
    const QList<QJsonObject> started = server.requestsTo("POST", "/admin/api/hf/download");
    ASSERT_FALSE(started.isEmpty());
    // The last request is read because the failed attempt went to the same address.
    const QJsonObject body = QJsonDocument::fromJson(started.last().value(QStringLiteral("body")).toString().toUtf8()).object();
    // Just the chosen file may be requested, in the form of a list.
    EXPECT_EQ(body.value(QStringLiteral("files")).toArray(), QJsonArray{QStringLiteral("model.safetensors")});
}
