// Hub downloads, model cards and local models through VORNClient against the
// development server, whose downloads write real files into its model folder.
#include "LongWork.h"

#include "Net/DTO/HFLocalModelsResponse.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFRecommendedResponse.h"
#include "Net/DTO/HFSearchResponse.h"
#include "Net/DTO/HFTaskListResponse.h"
#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/MSStatusResponse.h"
#include "Net/DTO/ModelCardDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/StartMSDownloadResponse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kRepo = QStringLiteral("Qwen/Qwen3-0.6B");
const QString kGguf = QStringLiteral("unsloth/gemma-3-4b-it-GGUF");

// Hands back a copy, so the result outlives a temporary list, as in `*taskIn(runTask(...), id)`.
// An id that is not in the list gives nullopt, and callers that dereference directly count on the
// task being there.
std::optional<HFTaskDTO> taskIn(const HFTaskListResponse& list, const QString& id)
{
    for (const HFTaskDTO& task : list.tasks)
        if (task.taskId == id)
            return task;
    return std::nullopt;
}

// Makes the stop condition for pollUntil. A task missing from the list keeps the poll going, while
// a status other than "downloading" ends it, failure and cancellation included, so callers still
// have to check for "completed" afterwards. The id is captured by value because the lambda
// outlives this call.
auto finished(const QString& id)
{
    return [id](const HFTaskListResponse& list) {
        const auto task = taskIn(list, id);
        return task && task->status != QLatin1String("downloading");
    };
}

QStringList repoIds(const QList<HFModelInfo>& models)
{
    QStringList ids;
    for (const HFModelInfo& model : models)
        ids << model.repoId;
    return ids;
}

// The pointer points into `card.files`, so it is good only as long as the card: keep the card in a
// variable, or use the result within the same expression. `card.files` must hold a value, since it
// is dereferenced unchecked. An unknown name gives nullptr.
const ModelCardFile* fileNamed(const ModelCardDTO& card, const QString& name)
{
    const auto& files = *card.files;
    const auto found = std::find_if(files.begin(), files.end(), [&](const ModelCardFile& f) { return f.name == name; });
    return found == files.end() ? nullptr : &*found;
}

// What the server received for the last request to `path`: its query as "name=value" items.
QStringList lastQuery(DevServer& server, const QString& path)
{
    QStringList items;
    // The last match in the list wins, which takes requests() to be in order of arrival. A path
    // that was not requested and a request without a query both give an empty list.
    for (const QJsonValue& request : server.requests())
        if (request[QStringLiteral("path")].toString() == path) {
            // Drops the items of an earlier request to the same path, which would otherwise run
            // together with those of the later one.
            items.clear();
            for (const QJsonValue& item : request[QStringLiteral("query")].toArray())
                items << item[0].toString() + QLatin1Char('=') + item[1].toString();
        }
    return items;
}

} // namespace

TEST(HubOperations, DownloadRunsToCompletionAndBecomesALocalModel)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    VORNClient& client = admin.client;

    // Kept in a variable because `weights` points into it and is still read after the download,
    // for the sizes.
    const auto card = runTask(client.getHFModelCard(kRepo));
    ASSERT_TRUE(card.files.has_value());
    const ModelCardFile* weights = fileNamed(card, QStringLiteral("model.safetensors"));
    ASSERT_NE(weights, nullptr);
    // The starting point for the same check after the download, where the file has to count as
    // local.
    EXPECT_FALSE(weights->isLocal());

    const auto started = runTask(client.startHFDownload(kRepo, QString()));
    ASSERT_TRUE(started.success);
    ASSERT_TRUE(started.task.has_value());
    const QString id = started.task->taskId;

    const auto list = pollUntil([&] { return client.listHFTasks(); }, finished(id));
    // The dereference relies on the poll having ended with finished() true, which requires the
    // task to be in the list.
    const HFTaskDTO task = *taskIn(list, id);
    EXPECT_EQ(task.statusValue(), HFTaskDTO::Status::completed);
    EXPECT_EQ(task.downloadedSize, task.totalSize);
    EXPECT_EQ(task.progress, 100.0);
    EXPECT_GT(task.completedAt, 0);

    const auto local = runTask(client.listHFLocalModels());
    ASSERT_EQ(local.models.size(), 1);
    EXPECT_EQ(local.models[0].name, QStringLiteral("Qwen3-0.6B"));
    EXPECT_EQ(local.models[0].repoId, kRepo);
    EXPECT_EQ(local.models[0].sourceType, QStringLiteral("local"));
    // The folder takes only the part of the repository id after the slash: "Qwen/Qwen3-0.6B" lands
    // in models/Qwen3-0.6B. The delete call further down uses that same short name.
    const QString folder = admin.file(QStringLiteral("models")) + QStringLiteral("/Qwen3-0.6B");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/config.json")));
    // Compares against the size the hub announced before the download, so a file cut short would
    // show.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/model.safetensors")).size(), weights->size);

    // The card now sees the files on disk; a changed file is an update.
    EXPECT_TRUE(fileNamed(runTask(client.getHFModelCard(kRepo)), QStringLiteral("model.safetensors"))->isLocal());
    // Right after a download nothing may count as an update, otherwise the result after the change
    // below would prove nothing.
    EXPECT_TRUE(runTask(client.checkHFUpdates({kRepo}, QString())).updates.isEmpty());
    QFile changed(folder + QStringLiteral("/model.safetensors"));
    // Cutting the file to 1000 bytes makes its size on disk differ from the size on the hub, and
    // that alone has to be reported as an update.
    ASSERT_TRUE(changed.resize(1000));
    // The unknown repository is counted in `checked` and named in `failed`, yet it must not keep
    // the result for the known one from coming back.
    const auto updates = runTask(client.checkHFUpdates({kRepo, QStringLiteral("nobody/none")}, QString()));
    EXPECT_EQ(updates.checked, 2);
    EXPECT_EQ(updates.failed, QList<QString>{QStringLiteral("nobody/none")});
    ASSERT_TRUE(updates.updates.contains(kRepo));
    EXPECT_EQ(updates.updates[kRepo].files, 1);
    // The size reported is that of the whole file on the hub, not the difference from the 1000
    // bytes on disk.
    EXPECT_EQ(updates.updates[kRepo].size, weights->size);
    EXPECT_EQ(runTask(client.getHFModelCard(kRepo)).updateFiles, QList<QString>{QStringLiteral("model.safetensors")});

    // The model and the task that fetched it are removed by separate calls, the first by folder
    // name and the second by task id.
    runTask(client.deleteHFModel(QStringLiteral("Qwen3-0.6B")));
    EXPECT_TRUE(runTask(client.listHFLocalModels()).models.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    runTask(client.removeHFTask(id));
    EXPECT_TRUE(runTask(client.listHFTasks()).tasks.isEmpty());
}

TEST(HubOperations, ChosenFilesOnlyAndTheRequiredOnes)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    const QString chosen = QStringLiteral("gemma-3-4b-it-Q4_K_M.gguf");
    // The third argument limits the download to the named files. The task then lists just the
    // chosen one, while README.md and config.json arrive in the folder as well.
    const auto started = runTask(admin.client.startHFDownload(kGguf, QString(), QList<QString>{chosen}));
    const QString id = started.task->taskId;
    const auto task = *taskIn(pollUntil([&] { return admin.client.listHFTasks(); }, finished(id)), id);
    EXPECT_EQ(task.status, QStringLiteral("completed"));
    EXPECT_EQ(task.files, QList<QString>{chosen});
    EXPECT_EQ(task.ggufFiles, QList<QString>{chosen});
    QStringList files = QDir(admin.file(QStringLiteral("models")) + QStringLiteral("/gemma-3-4b-it-GGUF")).entryList(QDir::Files);
    files.sort();
    // QStringList::sort compares by character code, so the capital R puts README.md ahead of the
    // lower-case names.
    EXPECT_EQ(files,
              (QStringList{QStringLiteral("README.md"), QStringLiteral("config.json"), chosen}));
}

TEST(HubOperations, SearchRecommendedAndCardsOfBothHubs)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    VORNClient& client = admin.client;

    const auto mlx = runTask(client.searchHF(QStringLiteral("qwen"), HFModelFormat::mlx));
    EXPECT_TRUE(repoIds(mlx.models).contains(kRepo));
    EXPECT_TRUE(runTask(client.searchHF(QStringLiteral("qwen"), HFModelFormat::gguf)).models.isEmpty());
    // Has to run before another search goes out, because lastQuery sees only the latest one.
    // `sort` and `limit` are in the query although the call passes neither.
    EXPECT_EQ(lastQuery(*admin.server, QStringLiteral("/admin/api/hf/search")),
              (QStringList{"q=qwen", "sort=trending", "limit=20", "model_format=gguf"}));
    EXPECT_EQ(repoIds(runTask(client.searchHF(QStringLiteral("gemma"), HFModelFormat::gguf)).models),
              QStringList{kGguf});

    const auto recommended = runTask(client.getHFRecommended(HFModelFormat::all));
    EXPECT_FALSE(recommended.trending.isEmpty());
    EXPECT_FALSE(recommended.popular.isEmpty());
    // Asking for all formats sends "all" as a value instead of leaving the parameter out.
    EXPECT_EQ(lastQuery(*admin.server, QStringLiteral("/admin/api/hf/recommended")), QStringList{"model_format=all"});

    const auto ggufCard = runTask(client.getHFModelCard(kGguf));
    EXPECT_EQ(ggufCard.layout, QStringLiteral("gguf"));
    // The entry of one file names another file that goes with it, and fileNamed must find the
    // entry or this dereferences nullptr.
    EXPECT_EQ(fileNamed(ggufCard, QStringLiteral("gemma-3-4b-it-Q4_K_M.gguf"))->mmproj, QStringLiteral("mmproj-F16.gguf"));
    EXPECT_TRUE(runTask(client.getHFModelCard(QStringLiteral("openai/whisper-tiny"))).isUnsupported());

    EXPECT_TRUE(runTask(client.getMSStatus()).available);
    EXPECT_TRUE(repoIds(runTask(client.searchMS(QStringLiteral("qwen"))).models).contains(kRepo));
    // No format was passed here, yet the query says mlx_only=true; the recommended call below
    // passes false, which is sent as a value and not dropped.
    EXPECT_EQ(lastQuery(*admin.server, QStringLiteral("/admin/api/ms/search")),
              (QStringList{"q=qwen", "sort=trending", "limit=20", "mlx_only=true"}));
    EXPECT_FALSE(runTask(client.getMSRecommended(false)).trending.isEmpty());
    EXPECT_EQ(lastQuery(*admin.server, QStringLiteral("/admin/api/ms/recommended")), QStringList{"mlx_only=false"});
    EXPECT_TRUE(runTask(client.getMSModelCard(kRepo)).hasReadme());
    EXPECT_EQ(lastQuery(*admin.server, QStringLiteral("/admin/api/ms/model-info")), QStringList{"model_id=" + kRepo});
}

TEST(HubOperations, ModelScopeDownloadCompletes)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    const auto started = runTask(admin.client.startMSDownload(kRepo, QString()));
    ASSERT_TRUE(started.task.has_value());
    const QString id = started.task->taskId;
    const auto list = pollUntil([&] { return admin.client.listMSTasks(); }, finished(id));
    EXPECT_EQ(taskIn(list, id)->status, QStringLiteral("completed"));
    // Each hub has its own task list, but the finished models share one: the download shows up
    // among the local models and not among the tasks of the other hub.
    EXPECT_TRUE(runTask(admin.client.listHFTasks()).tasks.isEmpty());
    EXPECT_EQ(runTask(admin.client.listHFLocalModels()).models.size(), 1);
    runTask(admin.client.removeMSTask(id));
    EXPECT_TRUE(runTask(admin.client.listMSTasks()).tasks.isEmpty());
}

TEST(HubOperations, CancelledDownloadsStopAndCanBeRetried)
{
    // Slow work keeps both downloads running until the cancel calls arrive. With fast work they
    // could complete first, and the checks for a cancelled, partial task would fail.
    ClientHarness admin(ClientHarness::kKey, workSpeed(kSlowWork));
    VORNClient& client = admin.client;
    const QString hfId = runTask(client.startHFDownload(kRepo, QString())).task->taskId;
    const QString msId = runTask(client.startMSDownload(kRepo, QString())).task->taskId;

    runTask(client.cancelHFDownload(hfId));
    runTask(client.cancelMSDownload(msId));
    // A copy of the state just after the cancel; its downloaded size is compared again after the
    // pause below.
    const HFTaskDTO hf = *taskIn(runTask(client.listHFTasks()), hfId);
    const HFTaskDTO ms = *taskIn(runTask(client.listMSTasks()), msId);
    EXPECT_EQ(hf.statusValue(), HFTaskDTO::Status::cancelled);
    EXPECT_EQ(ms.statusValue(), HFTaskDTO::Status::cancelled);
    // Fewer bytes than the total show that the cancel hit a download under way and not a finished
    // one.
    EXPECT_LT(hf.downloadedSize, hf.totalSize);
    EXPECT_FALSE(hf.speedBps.has_value());
    // What was fetched before the cancel must not be offered as a model.
    EXPECT_TRUE(runTask(client.listHFLocalModels()).models.isEmpty());
    // A cancelled task stays cancelled: nothing more arrives.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(taskIn(runTask(client.listHFTasks()), hfId)->downloadedSize, hf.downloadedSize);

    // The retry continues under the old id, which the removal below uses again. It goes straight
    // to "downloading" and raises the retry count from 0 to 1.
    const auto retried = runTask(client.retryHFDownload(hfId));
    ASSERT_TRUE(retried.task.has_value());
    EXPECT_EQ(retried.task->status, QStringLiteral("downloading"));
    EXPECT_EQ(retried.task->retryCount, 1);
    EXPECT_EQ(runTask(client.retryMSDownload(msId)).task->retryCount, 1);
    // Removes tasks that were just restarted, without cancelling them first; both lists must still
    // end up empty.
    runTask(client.removeHFTask(hfId));
    runTask(client.removeMSTask(msId));
    EXPECT_TRUE(runTask(client.listHFTasks()).tasks.isEmpty());
    EXPECT_TRUE(runTask(client.listMSTasks()).tasks.isEmpty());
}
