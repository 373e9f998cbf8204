// The Downloads view model against the development server: the task poll, the
// download actions and their errors, the hub switch, search as you type, the
// format preference and the mirror endpoints.
#include "AppView/ViewModels/Downloads/DownloadsScreenVM.h"
#include "AppView/ViewModels/Common/DownloadsText.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Shared/Preferences.h"
#include "Support/SyncReply.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the Downloads view model without widgets against a development server that logs its
// requests, so a test can check both the state the model ends in and what was sent. Tests set the
// scene by creating tasks, forcing their status or planting faults by path, then call an action
// and wait for its result. The two times given to the view model are the poll period and the pause
// before a search is sent. Once started() has stopped the poll, later requests come from the
// test's own calls.
const QString gguf = QStringLiteral("unsloth/gemma-3-4b-it-GGUF");
const QString small = QStringLiteral("mlx-community/Qwen3-0.6B-4bit");

class DownloadsScreenVMTest : public ::testing::Test {
protected:
    // The speed has to be known when the server is built, so a fixture that wants another one
    // passes it up here. The slow default keeps a download from finishing in the middle of a test.
    explicit DownloadsScreenVMTest(const char* workSpeed = "0.001")
        : server({.env = {{QStringLiteral("VORN_DEV_WORK_SPEED"), QString::fromLatin1(workSpeed)}}})
    {
        // The preference is stored outside the view model, so a value left by an earlier test
        // would change the model_format sent. Without one the format is mlx.
        Preferences::shared().remove(QLatin1String(DownloadsScreenVM::formatKey));
    }

    // Filters the log by exact method and path and keeps its order, so the first entry is the
    // oldest and last() the newest. The query is logged apart from the path and needs no mention
    // in it.
    QList<QJsonObject> requestsTo(const QString& method, const QString& path)
    {
        QList<QJsonObject> found;
        for (const QJsonValue& value : server.requests()) {
            const QJsonObject request = value.toObject();
            if (request.value(QStringLiteral("method")).toString() == method
                && request.value(QStringLiteral("path")).toString() == path)
                found << request;
        }
        return found;
    }

    // The log holds the body as text. One that is missing or not a JSON object comes out as an
    // empty object, so a comparison with the expected body fails cleanly.
    static QJsonObject body(const QJsonObject& request)
    {
        return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
    }

    // The query is logged as a list of name and value pairs. The first pair with the name wins,
    // and an absent name gives an empty string.
    static QString queryItem(const QJsonObject& request, const QString& name)
    {
        for (const QJsonValue& pair : request.value(QStringLiteral("query")).toArray()) {
            if (pair.toArray().at(0).toString() == name)
                return pair.toArray().at(1).toString();
        }
        return {};
    }

    // The development server puts a task into any status.
    void setStatus(const QString& taskId, const QString& status)
    {
        QNetworkRequest request(server.url(QStringLiteral("/__dev/hub-task")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QJsonObject body{{"hub", "hf"}, {"task_id", taskId}, {"status", status}};
        // The reply is awaited, so the new status is in place before the test asks for the list
        // again.
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(body).toJson())).status, 200);
    }

    // Waits for the reply, so tasks are created in the order of the calls, which the list
    // comparisons rely on.
    QString startTask(const QString& repo, std::optional<QList<QString>> files = std::nullopt)
    {
        return runTask(client.startHFDownload(repo, QString(), std::move(files))).task->taskId;
    }

    // Started (polling, mirrors, availability, first suggestions) with the poll then stopped.
    void started(DownloadsScreenVM& vm)
    {
        // Returns when start's own loads are over, yet a slow first poll can still be on its way
        // then; the cancel test depends on that.
        runTask(vm.start(&client));
        vm.stop();
    }

    // Comes before client, which reads the port while being built, and is destroyed after it.
    DevServer server;
    QNetworkAccessManager nam;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
};

// For the test that has to see a download run to its end within a few seconds.
class FastDownloadsTest : public DownloadsScreenVMTest {
protected:
    FastDownloadsTest()
        : DownloadsScreenVMTest("8")
    {
    }
};

// Reduces the tasks to their ids, so one comparison checks which tasks are listed, how many and in
// what order.
QStringList ids(const QList<HFTaskDTO>& tasks)
{
    QStringList result;
    for (const HFTaskDTO& task : tasks)
        result << task.taskId;
    return result;
}

}

TEST_F(DownloadsScreenVMTest, StartPollsTheTasksAtOnceAndOnlyUntilStopped)
{
    const QString id = startTask(small);
    DownloadsScreenVM vm(10ms, 300ms);
    EXPECT_FALSE(vm.isPolling());
    runTask(vm.refreshTasks());  // before start there is no client: nothing is asked
    EXPECT_TRUE(requestsTo("GET", "/admin/api/hf/tasks").isEmpty());

    // Held instead of awaited, so the next wait can see the list arrive while start may still be
    // busy with its other loads.
    auto starting = vm.start(&client);
    ASSERT_TRUE(waitUntil([&] { return ids(vm.activeTasks()) == QStringList{id}; }, 1s));
    runTask(std::move(starting));
    EXPECT_TRUE(vm.msAvailable());
    EXPECT_FALSE(vm.hub(DownloadSource::hf).recommended.isEmpty());
    EXPECT_TRUE(vm.terminalTasks().isEmpty());

    vm.stop();
    runTask(QCoro::sleepFor(50ms));  // lets a request already in flight land
    server.clearRequests();
    // Six periods of 10 ms: a poll that was still running would have left several requests in the
    // cleared log.
    runTask(QCoro::sleepFor(60ms));
    EXPECT_TRUE(requestsTo("GET", "/admin/api/hf/tasks").isEmpty());
}

TEST_F(DownloadsScreenVMTest, TasksAreSplitByStatusAndAnUnchangedListDoesNotNotify)
{
    // One task per repository (a repository downloads once at a time), in list order.
    const QStringList repos{small, QStringLiteral("Qwen/Qwen3-0.6B"), QStringLiteral("mlx-community/Llama-3.2-1B-Instruct-4bit"),
                            QStringLiteral("mlx-community/gemma-3-4b-it-4bit"), gguf, QStringLiteral("openai/whisper-tiny"),
                            QStringLiteral("mlx-community/Qwen3-0.6B-lora-chat")};
    // Paired by position with the seven repositories. Downloading and pending, at positions 1 and
    // 3, are expected among the active tasks and the other five among the ended ones.
    const QStringList statuses{"completed", "downloading", "failed", "pending", "cancelled", "paused", "stalled"};
    QStringList active, ended;
    for (qsizetype i = 0; i < repos.size(); ++i) {
        const QString id = startTask(repos[i]);
        setStatus(id, statuses[i]);
        (statuses[i] == "downloading" || statuses[i] == "pending" ? active : ended) << id;
    }
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    EXPECT_EQ(ids(vm.activeTasks()), active);
    EXPECT_EQ(ids(vm.terminalTasks()), ended);
    EXPECT_EQ(DownloadsText::statusLabel(vm.terminalTasks().last()), QStringLiteral("Stalled"));

    // This was the downloading task. Its progress would grow between two reads and make the lists
    // differ, so it is parked first.
    setStatus(active[0], QStringLiteral("pending"));  // nothing advances any more
    runTask(vm.refreshTasks());
    int changed = 0;
    // Connected only after a refresh has taken in the new status, so the counter sees nothing but
    // the second, identical list.
    QObject::connect(&vm, &DownloadsScreenVM::tasksChanged, [&] { ++changed; });
    runTask(vm.refreshTasks());
    EXPECT_EQ(changed, 0);
}

// A poll still in flight when a cancel refreshes the list lands after it; the
// cancelled task must not show as downloading again.
TEST_F(DownloadsScreenVMTest, AListAskedForBeforeACancelDoesNotShowTheTaskRunningAgain)
{
    const QString id = startTask(small);
    // The fault holds for one request only: the first poll is slowed, while the refresh that
    // follows the cancel is answered normally and overtakes it.
    server.setFaults({{"GET /admin/api/hf/tasks", QJsonObject{{"trickle", 0.001}, {"times", 1}}}});
    // With an hour between polls, no later poll can put the list right and hide a stale answer.
    DownloadsScreenVM vm(1h, 300ms);
    started(vm);  // its first poll is sent at once, and comes back slowly
    bool cameBack = false;
    // Remembers a wrong list even if it is shown only briefly; a look at the final state alone
    // would miss it.
    QObject::connect(&vm, &DownloadsScreenVM::tasksChanged,
                     [&] { cameBack = cameBack || !vm.activeTasks().isEmpty(); });

    vm.cancel(id, client);
    ASSERT_TRUE(waitUntil([&] { return ids(vm.terminalTasks()) == QStringList{id}; }));
    // The slow answer has to be out before the check, or the test would pass merely because it had
    // not come yet.
    ASSERT_TRUE(server.waitUntilAnswered());
    EXPECT_FALSE(cameBack);
    EXPECT_EQ(ids(vm.terminalTasks()), QStringList{id});
}

TEST_F(FastDownloadsTest, DownloadSendsTheChosenFilesAndTheTaskFinishes)
{
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    // Spaces and letter case differ from the id started below, to show that the field is still
    // recognised as the same repository and emptied.
    vm.setRepoText(DownloadSource::hf, QStringLiteral("  UNSLOTH/gemma-3-4b-it-gguf "));
    const QList<QString> files{QStringLiteral("gemma-3-4b-it-Q4_K_M.gguf"), QStringLiteral("mmproj-F16.gguf")};
    vm.startDownload(gguf, files, client);
    // Set before startDownload returns, so the wait that follows cannot end before the download
    // request has begun.
    EXPECT_TRUE(vm.isStarting());
    ASSERT_TRUE(waitUntil([&] { return !vm.isStarting(); }));
    EXPECT_FALSE(vm.lastError());
    EXPECT_EQ(vm.hub(DownloadSource::hf).repoText, QString());  // the same repository, letter case aside

    const QList<QJsonObject> posts = requestsTo("POST", "/admin/api/hf/download");
    ASSERT_EQ(posts.size(), 1);
    // The whole body is compared, so an extra key would fail too. An empty token is sent as an
    // empty string, not left out.
    EXPECT_EQ(body(posts[0]), (QJsonObject{{"repo_id", gguf}, {"hf_token", ""},
                                           {"files", QJsonArray{files[0], files[1]}}}));
    // The poll is stopped, so the new task can only be listed because starting a download
    // refreshes the list itself.
    ASSERT_EQ(vm.current().tasks.size(), 1);

    // Only the poll is wanted here, so start is not awaited.
    vm.start(&client);
    ASSERT_TRUE(waitUntil([&] { return vm.activeTasks().isEmpty(); }, 5s));
    ASSERT_EQ(vm.terminalTasks().size(), 1);
    EXPECT_EQ(vm.terminalTasks()[0].status, QStringLiteral("completed"));
    EXPECT_EQ(DownloadsText::taskTitle(vm.terminalTasks()[0]), gguf + QStringLiteral(" · ") + files.join(", "));
    vm.stop();

    // Everything (no file list): the body has no "files" key at all; another field is kept.
    server.clearRequests();
    vm.setRepoText(DownloadSource::hf, QStringLiteral("org/other"));
    vm.startDownload(small, std::nullopt, client);
    ASSERT_TRUE(waitUntil([&] { return !vm.isStarting(); }));
    // value(0) gives an empty object when nothing was sent, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(body(requestsTo("POST", "/admin/api/hf/download").value(0)),
              (QJsonObject{{"repo_id", small}, {"hf_token", ""}}));
    EXPECT_EQ(vm.hub(DownloadSource::hf).repoText, QStringLiteral("org/other"));
}

TEST_F(DownloadsScreenVMTest, HuggingFaceRequestOpensTheCardAndModelScopeStartsAtOnce)
{
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    vm.setRepoText(DownloadSource::hf, QStringLiteral("   "));
    // Without a repository the field's text is used. Trimmed, it is empty here, and nothing is
    // opened.
    vm.requestDownload(std::nullopt, client);
    EXPECT_FALSE(vm.modelCardTarget());

    vm.setRepoText(DownloadSource::hf, QStringLiteral("  org/model \n"));
    vm.requestDownload(std::nullopt, client);
    EXPECT_EQ(vm.modelCardTarget(),
              (ModelCardTarget{QStringLiteral("org/model"), ModelCardSource::huggingFace, ModelCardTab::files}));
    // For Hugging Face the request just sets the card's target; no download is under way yet.
    EXPECT_FALSE(vm.isStarting());

    vm.setSource(DownloadSource::ms);
    vm.setRepoText(DownloadSource::ms, QStringLiteral(" Qwen/Qwen3-0.6B"));
    vm.requestDownload(small, client);  // a suggestion's Get: the field stays
    ASSERT_TRUE(waitUntil([&] { return !vm.isStarting(); }));
    vm.startDownload(std::nullopt, std::nullopt, client);  // the form: the field empties
    ASSERT_TRUE(waitUntil([&] { return !vm.isStarting() && vm.hub(DownloadSource::ms).repoText.isEmpty(); }));
    const QList<QJsonObject> posts = requestsTo("POST", "/admin/api/ms/download");
    // The suggestion's id first, then the field's own text without its leading space. That the
    // second is right also shows that the first left the field alone.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(body(posts[0]), (QJsonObject{{"model_id", small}, {"ms_token", ""}}));
    EXPECT_EQ(body(posts[1]), (QJsonObject{{"model_id", "Qwen/Qwen3-0.6B"}, {"ms_token", ""}}));
    EXPECT_FALSE(vm.lastError());
    EXPECT_TRUE(requestsTo("POST", "/admin/api/hf/download").isEmpty());
}

TEST_F(DownloadsScreenVMTest, ActionErrorsOutliveThePollsUntilAnActionSucceeds)
{
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    // Polls again, because the error has to be shown to survive list requests that succeed.
    vm.start(&client);
    vm.cancel(QStringLiteral("no-such-task"), client);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("HTTP 404")));
    const qsizetype polls = requestsTo("GET", "/admin/api/hf/tasks").size();
    // Well past the hold the message once had (5 s at a 0.5 s poll: ten polls).
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/admin/api/hf/tasks").size() >= polls + 20; }));
    EXPECT_TRUE(vm.lastError().has_value());  // successful polls, yet the message stays

    // The action that works runs on the other hub: the error belongs to the view model as a whole,
    // not to the hub it arose on.
    vm.setSource(DownloadSource::ms);
    vm.setRepoText(DownloadSource::ms, QStringLiteral("Qwen/Qwen3-0.6B"));
    vm.startDownload(std::nullopt, std::nullopt, client);
    ASSERT_TRUE(waitUntil([&] { return !vm.lastError(); }));  // the next action that works clears it
    // The fault below is planted on the Hugging Face list, so that hub has to be the one being
    // polled.
    vm.setSource(DownloadSource::hf);

    server.setFaults({{"GET /admin/api/hf/tasks", QJsonObject{{"status", 500}}}});
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    // An empty set lifts the fault, and the next poll succeeds.
    server.setFaults({});
    ASSERT_TRUE(waitUntil([&] { return !vm.lastError(); }));  // a poll's own error goes with the next success
    vm.stop();
}

TEST_F(DownloadsScreenVMTest, SwitchingHubsListsItsTasksAndLoadsItsSuggestionsOnce)
{
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    ASSERT_EQ(requestsTo("GET", "/admin/api/hf/recommended").size(), 1);
    EXPECT_EQ(queryItem(requestsTo("GET", "/admin/api/hf/recommended")[0], "model_format"), QStringLiteral("mlx"));
    server.clearRequests();

    vm.setSource(DownloadSource::ms);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).recommended.isEmpty(); }));
    vm.setSource(DownloadSource::hf);
    vm.setSource(DownloadSource::ms);
    vm.setSource(DownloadSource::ms);  // the same hub again still lists its tasks
    // ModelScope was chosen three times and each choice lists its tasks, even when it was already
    // shown. The suggestions are loaded for the first choice only.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/admin/api/ms/tasks").size() == 3; }));
    EXPECT_EQ(requestsTo("GET", "/admin/api/ms/recommended").size(), 1);
    EXPECT_EQ(queryItem(requestsTo("GET", "/admin/api/ms/recommended")[0], "mlx_only"), QStringLiteral("true"));
    // The suggestions loaded at the start are kept, so going back to Hugging Face asks for none.
    EXPECT_TRUE(requestsTo("GET", "/admin/api/hf/recommended").isEmpty());

    // ModelScope reported unavailable while shown: back to Hugging Face.
    server.setFaults({{"GET /admin/api/ms/status",
                       QJsonObject{{"status", 200}, {"body", QJsonObject{{"available", false}}}}}});
    // Starting again repeats the question of availability. A reply that says no moves the user off
    // the hub; a request that fails, as below, gives no answer and does not.
    started(vm);
    EXPECT_FALSE(vm.msAvailable());
    EXPECT_EQ(vm.source(), DownloadSource::hf);
    // A failed question marks it unavailable but leaves the hub shown.
    vm.setSource(DownloadSource::ms);
    server.setFaults({{"GET /admin/api/ms/status", QJsonObject{{"status", 500}}}});
    started(vm);
    EXPECT_FALSE(vm.msAvailable());
    EXPECT_EQ(vm.source(), DownloadSource::ms);
}

TEST_F(DownloadsScreenVMTest, SearchWaitsForAPauseAndDropsSupersededAnswers)
{
    DownloadsScreenVM vm(10ms, 300ms);
    // No event loop runs between these two calls, so the second replaces the first within the 300
    // ms pause and a single search goes out.
    vm.updateSearch(DownloadSource::hf, QStringLiteral("qw"), client);
    vm.updateSearch(DownloadSource::hf, QStringLiteral("qwe"), client);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).searchResults.isEmpty(); }));
    const QList<QJsonObject> searches = requestsTo("GET", "/admin/api/hf/search");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(queryItem(searches[0], "q"), QStringLiteral("qwe"));
    EXPECT_EQ(queryItem(searches[0], "sort"), QStringLiteral("trending"));
    EXPECT_EQ(queryItem(searches[0], "limit"), QStringLiteral("20"));
    EXPECT_EQ(queryItem(searches[0], "model_format"), QStringLiteral("mlx"));

    // One character more, or the same text with its results shown: nothing is asked.
    server.clearRequests();
    // Trimmed, this is the text whose results are already shown. The single character in the next
    // call is not searched either.
    vm.updateSearch(DownloadSource::hf, QStringLiteral(" qwe "), client);
    vm.updateSearch(DownloadSource::hf, QStringLiteral("q"), client);
    // Longer than the 300 ms pause, so a search that had been scheduled would be in the log by
    // now.
    runTask(QCoro::sleepFor(400ms));
    EXPECT_TRUE(requestsTo("GET", "/admin/api/hf/search").isEmpty());
    EXPECT_FALSE(vm.hub(DownloadSource::hf).searchResults.isEmpty());

    // A slow answer that a newer search supersedes never lands.
    server.setFaults({{"GET /admin/api/hf/search", QJsonObject{{"delay", 0.5}, {"times", 1}}}});
    vm.updateSearch(DownloadSource::hf, QStringLiteral("llama"), client);
    // The first search has to be under way before the next call; otherwise the pause would simply
    // swallow it and no answer would be superseded.
    ASSERT_TRUE(waitUntil([&] { return vm.hub(DownloadSource::hf).searchLoading; }));
    vm.updateSearch(DownloadSource::hf, QStringLiteral("gemma"), client);
    // The first answer is held for 0.5 s, while the second search leaves after its 300 ms pause
    // and is not delayed. By 900 ms both have had time to arrive, so a late answer would show in
    // the results.
    runTask(QCoro::sleepFor(900ms));
    const QList<HFModelInfo> results = vm.hub(DownloadSource::hf).searchResults;
    ASSERT_FALSE(results.isEmpty());
    for (const HFModelInfo& model : results)
        EXPECT_TRUE(model.repoId.contains(QStringLiteral("gemma"), Qt::CaseInsensitive)) << model.repoId.toStdString();
    EXPECT_FALSE(vm.hub(DownloadSource::hf).searchLoading);

    // Clearing the field forgets everything.
    vm.updateSearch(DownloadSource::hf, QString(), client);
    EXPECT_TRUE(vm.hub(DownloadSource::hf).searchResults.isEmpty());
    EXPECT_FALSE(vm.hub(DownloadSource::hf).searchLoading);
}

TEST_F(DownloadsScreenVMTest, PickClosesTheListWithoutSearchingThePickedIdAgain)
{
    DownloadsScreenVM vm(10ms, 20ms);
    // The screen reports each change of the field, a pick's included.
    QObject::connect(&vm, &DownloadsScreenVM::repoTextChanged, [&](DownloadSource source) {
        // This is the loop a pick has to break: it changes the field, the change is signalled, and
        // the signal asks for a search of the picked id.
        vm.updateSearch(source, vm.hub(source).repoText, client);
    });
    vm.setRepoText(DownloadSource::ms, QStringLiteral("qwen"));
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).searchResults.isEmpty(); }));
    EXPECT_EQ(queryItem(requestsTo("GET", "/admin/api/ms/search").value(0), "mlx_only"), QStringLiteral("true"));
    const HFModelInfo picked = vm.hub(DownloadSource::ms).searchResults.first();

    server.clearRequests();
    vm.pickSearchResult(DownloadSource::ms, picked);
    // Several times the 20 ms pause used here, so a search set off by the pick would have been
    // sent.
    runTask(QCoro::sleepFor(150ms));
    EXPECT_EQ(vm.hub(DownloadSource::ms).repoText, picked.repoId);
    EXPECT_TRUE(vm.hub(DownloadSource::ms).searchDismissed);
    EXPECT_TRUE(vm.hub(DownloadSource::ms).searchResults.isEmpty());
    EXPECT_TRUE(requestsTo("GET", "/admin/api/ms/search").isEmpty());

    // Dismissed, then typed again: searched again.
    vm.setRepoText(DownloadSource::ms, QStringLiteral("qwen3"));
    // The pick emptied the results, so a filled list means that a new search was made.
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).searchResults.isEmpty(); }));
    vm.dismissSearch(DownloadSource::ms);
    vm.setRepoText(DownloadSource::ms, QStringLiteral("qwen"));
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).searchResults.isEmpty(); }));
    EXPECT_FALSE(vm.hub(DownloadSource::ms).searchDismissed);
    // One search for qwen3 and one for qwen after the dismissal; the pick added none.
    EXPECT_EQ(requestsTo("GET", "/admin/api/ms/search").size(), 2);
    EXPECT_TRUE(vm.hub(DownloadSource::hf).searchResults.isEmpty());  // the other hub is untouched
}

TEST_F(DownloadsScreenVMTest, FormatIsAPreferenceAndForgetsTheResults)
{
    Preferences::shared().setValue(QLatin1String(DownloadsScreenVM::formatKey), QStringLiteral("GGUF"));
    // The preference is read when the view model is built, and a value that does not match exactly
    // falls back to mlx.
    EXPECT_EQ(DownloadsScreenVM().hfModelFormat(), HFModelFormat::mlx);  // letter case counts
    Preferences::shared().setValue(QLatin1String(DownloadsScreenVM::formatKey), QStringLiteral("gguf"));
    DownloadsScreenVM vm(10ms, 20ms);
    EXPECT_EQ(vm.hfModelFormat(), HFModelFormat::gguf);

    vm.updateSearch(DownloadSource::hf, QStringLiteral("gemma"), client);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).searchResults.isEmpty(); }));
    vm.setHfModelFormat(HFModelFormat::all);
    EXPECT_EQ(Preferences::shared().text(QLatin1String(DownloadsScreenVM::formatKey)), QStringLiteral("all"));
    EXPECT_TRUE(vm.hub(DownloadSource::hf).searchResults.isEmpty());
    // The same text with its results still shown would ask nothing; the change of format dropped
    // them, so it has to be asked again.
    vm.updateSearch(DownloadSource::hf, QStringLiteral("gemma"), client);  // the same text is asked again
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/admin/api/hf/search").size() == 2; }));
    EXPECT_EQ(queryItem(requestsTo("GET", "/admin/api/hf/search")[1], "model_format"), QStringLiteral("all"));
}

TEST_F(DownloadsScreenVMTest, SavingAMirrorSendsOnlyItsEndpoint)
{
    DownloadsScreenVM vm(10ms, 300ms);
    started(vm);
    EXPECT_FALSE(vm.mirrorIsCustom(DownloadSource::hf));
    EXPECT_EQ(vm.mirrorHost(DownloadSource::hf), QStringLiteral("huggingface.co"));

    vm.beginMirrorEdit(DownloadSource::hf);
    EXPECT_TRUE(vm.hub(DownloadSource::hf).isEditingMirror);
    // On the default endpoint the draft opens empty, although the host shown is huggingface.co.
    EXPECT_EQ(vm.hub(DownloadSource::hf).mirrorDraft, QString());
    // The spaces and the tab around the address have to go, while its port, path and query must be
    // kept.
    vm.setMirrorDraft(DownloadSource::hf, QStringLiteral(" \thttps://hf-mirror.example:8443/path?q=1 "));
    vm.saveMirror(DownloadSource::hf, client);
    // Set before saveMirror returns, so the wait below really waits for the reply.
    EXPECT_TRUE(vm.hub(DownloadSource::hf).mirrorBusy);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).mirrorBusy; }));
    const QList<QJsonObject> posts = requestsTo("POST", "/admin/api/global-settings");
    ASSERT_EQ(posts.size(), 1);
    // Exactly one key, so saving one hub's mirror cannot overwrite the other's endpoint or another
    // setting.
    EXPECT_EQ(body(posts[0]), (QJsonObject{{"hf_endpoint", "https://hf-mirror.example:8443/path?q=1"}}));
    EXPECT_FALSE(vm.hub(DownloadSource::hf).isEditingMirror);
    EXPECT_TRUE(vm.mirrorIsCustom(DownloadSource::hf));
    // Only the host is given for display, without port 8443, path or query; the full endpoint
    // stays available to the editor.
    EXPECT_EQ(vm.mirrorHost(DownloadSource::hf), QStringLiteral("hf-mirror.example"));
    // Reopened, the editor holds the whole endpoint, and Return saves it unchanged.
    vm.beginMirrorEdit(DownloadSource::hf);
    EXPECT_EQ(vm.hub(DownloadSource::hf).mirrorDraft, QStringLiteral("https://hf-mirror.example:8443/path?q=1"));
    vm.saveMirror(DownloadSource::hf, client);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).mirrorBusy; }));
    EXPECT_EQ(body(requestsTo("POST", "/admin/api/global-settings").last()),
              (QJsonObject{{"hf_endpoint", "https://hf-mirror.example:8443/path?q=1"}}));
    // A bare host is read as before.
    vm.beginMirrorEdit(DownloadSource::hf);
    vm.setMirrorDraft(DownloadSource::hf, QStringLiteral("hf-mirror.example"));
    vm.saveMirror(DownloadSource::hf, client);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::hf).mirrorBusy; }));
    vm.beginMirrorEdit(DownloadSource::hf);
    // The host comes back as it was typed, with no scheme added.
    EXPECT_EQ(vm.hub(DownloadSource::hf).mirrorDraft, QStringLiteral("hf-mirror.example"));
    vm.cancelMirrorEdit(DownloadSource::hf);

    // A fresh view model reads both endpoints back.
    DownloadsScreenVM again(10ms, 300ms);
    // This view model took no part in the edits, so what it shows has come from the server.
    runTask(again.start(&client));
    again.stop();
    EXPECT_EQ(again.mirrorHost(DownloadSource::hf), QStringLiteral("hf-mirror.example"));
    EXPECT_EQ(again.mirrorHost(DownloadSource::ms), QStringLiteral("modelscope.cn"));

    // A failed reset keeps the editor open with its (now empty) draft.
    server.setFaults({{"POST /admin/api/global-settings", QJsonObject{{"status", 500}}}});
    vm.beginMirrorEdit(DownloadSource::ms);
    vm.resetMirror(DownloadSource::ms, client);
    ASSERT_TRUE(waitUntil([&] { return !vm.hub(DownloadSource::ms).mirrorBusy; }));
    EXPECT_TRUE(vm.hub(DownloadSource::ms).isEditingMirror);
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("HTTP 500")));
    // A reset is a save of an empty endpoint. The log holds the request even though the fault
    // refused it.
    EXPECT_EQ(body(requestsTo("POST", "/admin/api/global-settings").last()), (QJsonObject{{"ms_endpoint", ""}}));
    // The refusal of the user's own save outlasts the task poll that answers next.
    runTask(vm.refreshTasks());
    // The fault covers only the settings path, so this list request succeeds and could have
    // cleared the message.
    EXPECT_TRUE(vm.lastError()) << "a task poll took the refused save's message away";
}
