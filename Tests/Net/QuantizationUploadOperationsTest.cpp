// Zq quantization and hub upload through VORNClient against the development
// server: a quantization writes a new model folder, an upload only pretends.
#include "LongWork.h"

#include "Support/TestFiles.h"

#include "Net/DTO/HFUploadModelsResponse.h"
#include "Net/DTO/HFUploadStartRequest.h"
#include "Net/DTO/HFUploadStartResponse.h"
#include "Net/DTO/HFUploadTasksResponse.h"
#include "Net/DTO/HFValidateTokenResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/ZQEstimateResponse.h"
#include "Net/DTO/ZQModelsResponse.h"
#include "Net/DTO/ZQStartRequest.h"
#include "Net/DTO/ZQStartResponse.h"
#include "Net/DTO/ZQTasksResponse.h"
#include "Net/VORNClientError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString kToken = QStringLiteral("hf_devtoken123");

// Has no quantization entry, which makes the server list the model as a source; the upload test
// inserts one to get a quantized model.
QJsonObject fullPrecisionConfig()
{
    return {{"model_type", "qwen3"}, {"num_hidden_layers", 28}, {"torch_dtype", "bfloat16"}};
}

// Returns a copy, so the task outlives a list that was only a temporary. It throws because
// googletest's fatal assertions work only in functions returning void.
template<class List>
auto onlyTask(const List& list)
{
    if (list.tasks.size() != 1)
        throw std::runtime_error("expected exactly one task");
    return list.tasks.front();
}

// Builds a predicate for pollUntil. The size is tested first, so front() is not called on an empty
// list. It is satisfied by any state that is not running, cancelled included, so callers must
// check the status themselves.
template<class List>
auto settled()
{
    return [](const List& list) { return list.tasks.size() == 1 && !list.tasks.front().isRunning(); };
}

ZQStartRequest quantize(const QString& path, double level)
{
    ZQStartRequest request;
    request.modelPath = path;
    request.zqLevel = level;
    request.enhanced = true;
    return request;
}

// Goes through all recorded requests and keeps overwriting, so the latest zq_level wins; call it
// right after the request in question. Each query item is a pair of name and value. The result is
// empty if the key was never sent.
QString zqLevelSent(DevServer& server)
{
    QString sent;
    for (const QJsonValue& request : server.requests())
        for (const QJsonValue& item : request[QStringLiteral("query")].toArray())
            if (item[0].toString() == QLatin1String("zq_level"))
                sent = item[1].toString();
    return sent;
}

} // namespace

TEST(QuantizationOperations, ModelsEstimateAndATaskThatProducesAModel)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    VORNClient& client = admin.client;
    const QString source = addModelWithWeights(admin, QStringLiteral("Base-0.6B"), fullPrecisionConfig(), 320000);

    const auto models = runTask(client.listZQModels());
    ASSERT_EQ(models.models.size(), 1);
    EXPECT_EQ(models.models[0].path, source);
    EXPECT_EQ(models.models[0].modelType, QStringLiteral("qwen3"));
    EXPECT_FALSE(models.models[0].isQuantized);
    // With nothing quantized yet the two lists are the same; after the run they hold one and two
    // models.
    EXPECT_EQ(models.allModels, models.models);

    const auto estimate = runTask(client.getZQEstimate(source, 4.0, false, true, false, QStringLiteral("bfloat16")));
    EXPECT_GT(estimate.outputSizeBytes, 0);
    EXPECT_LT(estimate.outputSizeBytes, models.models[0].size);
    // A whole level is written without decimals, "4" and not "4.0".
    EXPECT_EQ(zqLevelSent(*admin.server), QStringLiteral("4"));
    // 3.75 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(runTask(client.getZQEstimate(source, 3.5, false, false, false, QStringLiteral("bfloat16"))).effectiveBpw,
              3.75);
    EXPECT_EQ(zqLevelSent(*admin.server), QStringLiteral("3.5"));

    const auto started = runTask(client.startZQQuantization(quantize(source, 4.0)));
    ASSERT_TRUE(started.success);
    const auto task = onlyTask(pollUntil([&] { return client.listZQTasks(); }, settled<ZQTasksResponse>()));
    EXPECT_EQ(task.statusValue(), ZQTaskDTO::Status::completed);
    EXPECT_EQ(task.progress, 100.0);
    EXPECT_EQ(task.outputName, QStringLiteral("Base-0.6B-Zq4e"));
    // Compared with the first estimate, which was also made for level 4.0.
    EXPECT_EQ(task.outputSize, estimate.outputSizeBytes);

    // Reads the folder from disk, so the test covers the written model and not only what the reply
    // says about it.
    const QJsonObject config = TestFiles::readJsonObject(task.outputPath + QStringLiteral("/config.json"));
    ASSERT_TRUE(config.contains(QStringLiteral("quantization")));
    const QJsonObject quantization = config[QStringLiteral("quantization")].toObject();
    EXPECT_EQ(quantization[QStringLiteral("method")].toString(), QStringLiteral("zq"));
    EXPECT_EQ(quantization[QStringLiteral("bits")].toDouble(), 4.0);
    const auto after = runTask(client.listZQModels());
    EXPECT_EQ(after.models.size(), 1); // the output is quantized: not a source
    ASSERT_EQ(after.allModels.size(), 2);
    EXPECT_TRUE(after.allModels[1].isQuantized);
    // The same start a second time is answered with an ordinary reply; runTask must not throw for
    // it.
    const auto refused = runTask(client.startZQQuantization(quantize(source, 4.0)));
    EXPECT_FALSE(refused.success) << "a refused start comes back for the screen to judge";
    EXPECT_FALSE(refused.task.has_value());

    runTask(client.removeZQTask(task.taskId));
    EXPECT_TRUE(runTask(client.listZQTasks()).tasks.isEmpty());
}

TEST(UploadOperations, TokenModelsAndAnUploadThatCompletes)
{
    ClientHarness admin(ClientHarness::kKey, workSpeed(kFastWork));
    VORNClient& client = admin.client;
    QJsonObject zq = fullPrecisionConfig();
    // This entry alone decides that the model appears in zqModels; the plain model added next
    // appears only in allModels, hence the counts of 1 and 2.
    zq.insert(QStringLiteral("quantization"), QJsonObject{{"method", "zq"}, {"bits", 4}});
    const QString model = addModelWithWeights(admin, QStringLiteral("Base-Zq4"), zq);
    addModelWithWeights(admin, QStringLiteral("Base"), fullPrecisionConfig());

    const auto models = runTask(client.listHFUploadModels());
    ASSERT_EQ(models.zqModels.size(), 1);
    EXPECT_EQ(models.zqModels[0].path, model);
    EXPECT_EQ(models.allModels.size(), 2);

    const auto account = runTask(client.validateHFToken(kToken));
    EXPECT_FALSE(account.username.isEmpty());
    EXPECT_EQ(runTask(client.validateHFToken(kToken)).username, account.username);

    // Built from the name the server returned, so the test does not depend on a particular
    // account.
    const QString repo = account.username + QStringLiteral("/Base-Zq4");
    const auto request = HFUploadStartRequest::make(model, repo, kToken, QString(), true, false);
    ASSERT_TRUE(runTask(client.startHFUpload(request)).success);
    // Upload tasks are asked through isActive, so settled() is not used here. The task must be
    // listed from the first poll on, since onlyTask throws on an empty list where settled() would
    // keep waiting.
    const auto done = pollUntil([&] { return client.listHFUploadTasks(); },
                                [](const HFUploadTasksResponse& list) { return !onlyTask(list).isActive(); });
    const HFUploadTaskDTO task = onlyTask(done);
    EXPECT_EQ(task.statusValue(), HFUploadTaskDTO::Status::completed);
    EXPECT_EQ(task.repoId, repo);
    EXPECT_TRUE(task.repoUrl.endsWith(repo));
    runTask(client.removeHFUploadTask(task.taskId));
    EXPECT_TRUE(runTask(client.listHFUploadTasks()).tasks.isEmpty());
}

TEST(QuantizationOperations, CancelledQuantizationAndUploadStop)
{
    // Slow work keeps both tasks unfinished until the cancel calls arrive; at the fast speed they
    // could complete first.
    ClientHarness admin(ClientHarness::kKey, workSpeed(kSlowWork));
    VORNClient& client = admin.client;
    const QString source = addModelWithWeights(admin, QStringLiteral("Base-0.6B"), fullPrecisionConfig());
    const auto quantization = runTask(client.startZQQuantization(quantize(source, 3.5)));
    const auto upload = runTask(client.startHFUpload(
        HFUploadStartRequest::make(source, QStringLiteral("someone/base"), kToken, QString(), true, true)));
    // Both optionals are dereferenced below, so the test must stop here if either start was
    // refused.
    ASSERT_TRUE(quantization.task && upload.task);

    runTask(client.cancelZQTask(quantization.task->taskId));
    runTask(client.cancelHFUploadTask(upload.task->taskId));
    // Listed once without polling: the cancellation must already be visible when the cancel call
    // returns.
    const ZQTaskDTO zq = onlyTask(runTask(client.listZQTasks()));
    EXPECT_EQ(zq.statusValue(), ZQTaskDTO::Status::cancelled);
    EXPECT_LT(zq.progress, 100.0);
    // The task still names its output path, but a cancelled run must leave nothing there.
    EXPECT_FALSE(QFileInfo::exists(zq.outputPath));
    EXPECT_EQ(onlyTask(runTask(client.listHFUploadTasks())).statusValue(), HFUploadTaskDTO::Status::cancelled);
}
