// The quantization view model against the development server: the debounced
// estimate, a quantization from start to the model list, the task actions
// and the hub upload with its token store.
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"

#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The speed reaches the server as an environment entry, so it has to be in the options before the
// fixture's server is constructed from them.
DevServer::Options fastWork()
{
    DevServer::Options options;
    options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("40"));
    return options;
}

// The pauses in the tests are tuned to these values, so changing one means checking the others.
// The 50 ms pause between two form changes has to stay below the 150 ms debounce, and a silence of
// 300 ms spans two idle polls of 120 ms or seven active ones of 40 ms.
QuantizationScreenVM::Timing shortTiming()
{
    return {.activePoll = 40ms, .idlePoll = 120ms, .estimateDebounce = 150ms, .successClear = 400ms};
}

class QuantizationScreenVMTest : public ::testing::Test {
protected:
    QuantizationScreenVMTest()
    {
        // The members declared further down are initialised before this body runs, so the server's
        // base path is already known here.
        source = addModel(QStringLiteral("Base"), R"({"model_type": "qwen3", "torch_dtype": "bfloat16"})");
        // Each test then counts only the requests made from its own body.
        server.clearRequests();
    }

    QString addModel(const QString& name, const QByteArray& config)
    {
        const QString folder = server.basePath() + QStringLiteral("/models/") + name;
        // The config goes first because opening a QFile for writing creates the file but not a
        // missing folder.
        TestFiles::writeText(folder + QStringLiteral("/config.json"), config);
        QFile weights(folder + QStringLiteral("/model.safetensors"));
        // An EXPECT is used since an ASSERT returns without a value, which a function returning a
        // QString cannot do.
        EXPECT_TRUE(weights.open(QIODevice::WriteOnly) && weights.resize(4096));
        return folder;
    }

    // Both parts must match exactly. The query is recorded in a field of its own, so the path is
    // given without it. The result keeps the order in which the server recorded the requests.
    QList<QJsonObject> requestsTo(const QString& method, const QString& path)
    {
        QList<QJsonObject> found;
        for (const QJsonValue& value : server.requests()) {
            const QJsonObject request = value.toObject();
            if (request.value(QStringLiteral("method")).toString() == method &&
                request.value(QStringLiteral("path")).toString() == path)
                found << request;
        }
        return found;
    }

    // The query is recorded as an array of [name, value] pairs, and the first pair with the name
    // wins. An absent name gives a null QString, which compares equal to an empty one, so a caller
    // cannot tell a missing parameter from an empty one.
    QString queryValue(const QJsonObject& request, const QString& name)
    {
        for (const QJsonValue& item : request.value(QStringLiteral("query")).toArray()) {
            if (item.toArray().at(0).toString() == name)
                return item.toArray().at(1).toString();
        }
        return {};
    }

    // A token store in memory.
    QuantizationScreenVM::TokenStore memoryTokens()
    {
        // Both lambdas work on the fixture through this, which holds because each view model is a
        // local of a test body and dies before the fixture. The write answers at once, so the late
        // outcome callback is never called.
        return {[this]() -> QCoro::Task<Keychain::Reading> { co_return Keychain::Reading{storedToken}; },
                [this](QString token, QuantizationScreenVM::TokenStore::LateOutcome) -> QCoro::Task<Keychain::WriteResult> {
                    storedToken = token;
                    co_return Keychain::WriteResult::stored;
                }};
    }

    // Declared before the client, whose initialiser reads the server's port.
    DevServer server{fastWork()};
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    QString source;
    // Holds no value until a test or a write through the store sets one; reads pass it on as it
    // is.
    std::optional<QString> storedToken;
};

} // namespace

// Whole levels must come out without a decimal part, and a level such as 2.7, which a double holds
// only approximately, must not show its trailing digits.
TEST(QuantizationLevels, AreWrittenInTheirShortestForm)
{
    const struct {
        double level;
        const char* text;
    } cases[] = {{4, "4"}, {8, "8"}, {2.5, "2.5"}, {2.7, "2.7"}, {3.5, "3.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(QuantizationScreenVM::levelText(c.level), QString::fromLatin1(c.text)) << c.level;
}

TEST_F(QuantizationScreenVMTest, ABurstOfFormChangesAsksForOneEstimateOfTheLastState)
{
    QuantizationScreenVM vm(shortTiming(), memoryTokens());
    runTask(vm.start(&client));
    // Ends the polling so that only the estimate is at work from here on.
    vm.stop();
    ASSERT_TRUE(vm.modelsLoaded());
    ASSERT_EQ(vm.models().size(), 1);

    // Without a source nothing is asked.
    vm.scheduleEstimateRefresh(&client);
    EXPECT_FALSE(vm.estimate());
    EXPECT_TRUE(vm.memoryText().isEmpty());

    vm.setSelectedModelPath(source);
    vm.setZqLevel(3);
    vm.setPreserveMtp(true); // the source has no MTP heads: sent as false
    vm.scheduleEstimateRefresh(&client);
    // The condition never holds, so this just lets 50 ms pass. The first refresh, due after 150
    // ms, is still pending when the level changes to 2.5; the second call restarts the wait, and
    // one request leaves about 200 ms after the first call.
    waitUntil([] { return false; }, 50ms);
    vm.setZqLevel(2.5);
    vm.scheduleEstimateRefresh(&client);
    EXPECT_FALSE(vm.estimate());
    ASSERT_TRUE(waitUntil([&] { return vm.estimate().has_value(); }));

    const QList<QJsonObject> asked = requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/estimate"));
    // One request carrying 2.5 shows both halves of the debounce: the pending refresh for level 3
    // was dropped, and the form was read when the request was sent or last scheduled.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(queryValue(asked[0], QStringLiteral("zq_level")), QStringLiteral("2.5"));
    EXPECT_EQ(queryValue(asked[0], QStringLiteral("preserve_mtp")), QStringLiteral("false"));
    EXPECT_EQ(queryValue(asked[0], QStringLiteral("model_path")), source);
    EXPECT_GT(vm.estimate()->outputSizeBytes, 0);
}

TEST_F(QuantizationScreenVMTest, AStartedQuantizationEndsInTheModelListsOnce)
{
    QuantizationScreenVM vm(shortTiming(), memoryTokens());
    runTask(vm.start(&client));
    vm.setSelectedModelPath(source);
    vm.setEnhanced(true);
    vm.setHadamard(true); // not supported by this source: a Zqe build
    vm.setImatrixCachePath(QStringLiteral("  /tmp/imatrix \n"));
    vm.startQuantization(&client);
    // The flag is already set when the call returns, before the event loop turns, which is what
    // lets the second press be ignored.
    EXPECT_TRUE(vm.isStarting());
    vm.startQuantization(&client); // one press, one request
    ASSERT_TRUE(waitUntil([&] { return !vm.isStarting(); }));
    EXPECT_EQ(vm.lastSuccess(), QStringLiteral("Quantization started: Base → Zq4e"));
    const QList<QJsonObject> started = requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/zq/start"));
    ASSERT_EQ(started.size(), 1);
    // The server records the body as raw text, so it is parsed back to check what was really sent.
    const QJsonObject body = QJsonDocument::fromJson(started[0].value(QStringLiteral("body")).toString().toUtf8()).object();
    // The test sets no group size, so this is the value the view model sends by itself.
    EXPECT_EQ(body.value(QStringLiteral("group_size")).toInt(), 64);
    EXPECT_FALSE(body.value(QStringLiteral("hadamard")).toBool());
    EXPECT_EQ(body.value(QStringLiteral("imatrix_cache_path")).toString(), QStringLiteral("/tmp/imatrix"));
    ASSERT_EQ(vm.tasks().size(), 1) << "the list is reloaded at once";

    // Polling follows the task to its end; the output then joins the lists once.
    ASSERT_TRUE(waitUntil([&] { return !vm.tasks().at(0).isRunning(); }, 20s));
    // A task that failed would also have stopped running, so the wait alone does not prove
    // success.
    EXPECT_EQ(vm.tasks().at(0).statusValue(), ZQTaskDTO::Status::completed);
    ASSERT_TRUE(waitUntil([&] { return vm.allModels().size() == 2; }));
    const QString output = vm.tasks().at(0).outputPath;
    EXPECT_EQ(std::count_if(vm.allModels().begin(), vm.allModels().end(),
                            [&](const ZQModelInfo& model) { return model.path == output; }),
              1);
    ASSERT_TRUE(waitUntil([&] { return vm.uploadCandidateModels().size() == 1; }));
    // Polling is still on during the next 400 ms. An unchanged count shows that a finished task
    // reloads the models once, not at each poll that still lists it as completed.
    const qsizetype modelLoads = requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/models")).size();
    waitUntil([] { return false; }, 400ms);
    EXPECT_EQ(requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/models")).size(), modelLoads);
    EXPECT_FALSE(vm.lastSuccess()) << "the banner clears itself";

    // A finished task cannot be cancelled: the server's refusal shows, nothing reloads.
    server.clearRequests();
    // Without this a poll could ask for the task list and spoil the check that a refused cancel
    // reloads nothing.
    vm.stop();
    vm.cancelTask(vm.tasks().at(0).taskId, &client);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_TRUE(vm.lastError()->startsWith(QStringLiteral("Cancel failed: HTTP 409"))) << vm.lastError()->toStdString();
    EXPECT_TRUE(requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/tasks")).isEmpty());

    // With polling stopped, the list can only empty through the removal itself.
    vm.removeTask(vm.tasks().at(0).taskId, &client);
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().isEmpty(); }));
}

// A task list asked for before a removal can land after the removal's own
// reload; the removed task must not come back with it.
TEST_F(QuantizationScreenVMTest, AListAskedForBeforeARemovalDoesNotBringTheTaskBack)
{
    QuantizationScreenVM vm(shortTiming(), memoryTokens());
    runTask(vm.start(&client));
    vm.setSelectedModelPath(source);
    vm.startQuantization(&client);
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().size() == 1 && !vm.tasks().at(0).isRunning(); }, 20s));
    vm.stop();
    ASSERT_TRUE(server.waitUntilAnswered());  // whatever the poll had in flight has landed

    // The fault applies once, so it slows the list asked for by the restart, while the reload
    // after the removal comes back at normal speed and overtakes it.
    server.setFaults({{"GET /admin/api/zq/tasks", QJsonObject{{"trickle", 0.0005}, {"times", 1}}}});
    server.clearRequests();
    auto restarting = vm.start(&client);  // its task list comes back slowly
    // The old list has to be on its way before the removal, or there would be no race to test.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/tasks")).isEmpty(); }));
    bool cameBack = false;
    // Looking at each change catches a task that returns only briefly, which the final check on
    // the list would miss.
    QObject::connect(&vm, &QuantizationScreenVM::tasksChanged, [&] { cameBack = cameBack || !vm.tasks().isEmpty(); });
    vm.removeTask(vm.tasks().at(0).taskId, &client);
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().isEmpty(); }));
    // Runs the restart to its end so that the slow list has landed before the checks.
    runTask(std::move(restarting));
    vm.stop();
    ASSERT_TRUE(server.waitUntilAnswered());
    EXPECT_FALSE(cameBack);
    EXPECT_TRUE(vm.tasks().isEmpty());
}

TEST_F(QuantizationScreenVMTest, StopEndsPollingBeforeItsNextRequest)
{
    QuantizationScreenVM vm(shortTiming(), memoryTokens());
    runTask(vm.start(&client));
    EXPECT_TRUE(vm.isPolling());
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/upload/tasks")).isEmpty(); }));
    // A second request shows that polling has begun, since the first may be the initial load.
    ASSERT_TRUE(waitUntil([&] {
        return requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/tasks")).size() >= 2;
    }));
    vm.stop();
    // Lets a request sent just before the stop reach the server's record, so that clearing it
    // leaves only what is sent later.
    waitUntil([] { return false; }, 50ms);
    server.clearRequests();
    waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/zq/tasks")).isEmpty());
}

TEST_F(QuantizationScreenVMTest, AValidatedTokenIsStoredTrimmedAndTheUploadCompletes)
{
    storedToken = QString();
    QuantizationScreenVM vm(shortTiming(), memoryTokens());
    runTask(vm.start(&client));

    // Whitespace alone counts as empty once trimmed and is turned down before any request is made.
    vm.setUploadToken(QStringLiteral(" \n "));
    runTask(vm.validateUploadToken(&client));
    EXPECT_EQ(vm.lastUploadError(), QStringLiteral("Token is empty"));
    EXPECT_TRUE(requestsTo(QStringLiteral("POST"), QStringLiteral("/admin/api/upload/validate-token")).isEmpty());

    vm.setUploadToken(QStringLiteral("not-a-token"));
    runTask(vm.validateUploadToken(&client));
    ASSERT_TRUE(vm.lastUploadError());
    EXPECT_TRUE(vm.lastUploadError()->startsWith(QStringLiteral("Validate failed: "))) << vm.lastUploadError()->toStdString();
    EXPECT_FALSE(vm.uploadValidatedUsername());
    EXPECT_EQ(storedToken, QString());

    vm.setUploadToken(QStringLiteral("hf_devtoken123\n"));
    runTask(vm.validateUploadToken(&client));
    // Must end the test on failure, because the username is dereferenced below.
    ASSERT_TRUE(vm.uploadValidatedUsername());
    EXPECT_FALSE(vm.lastUploadError());
    EXPECT_EQ(vm.uploadNamespace(), *vm.uploadValidatedUsername());
    EXPECT_EQ(storedToken, QStringLiteral("hf_devtoken123"));
    EXPECT_EQ(vm.uploadToken(), QStringLiteral("hf_devtoken123\n")) << "the field keeps what was typed";

    ZQTaskDTO finished;
    finished.outputPath = source;
    vm.setUploadTarget(finished);
    // The repository name is trimmed and joined to the namespace, and the token is trimmed too,
    // although the field still ends in a newline.
    const HFUploadStartRequest body = vm.uploadRequest(QStringLiteral(" \tBase-Zq4 "), QString(), true, true);
    EXPECT_EQ(body.repoId, vm.uploadNamespace() + QStringLiteral("/Base-Zq4"));
    EXPECT_EQ(body.hfToken, QStringLiteral("hf_devtoken123"));
    EXPECT_TRUE(body.autoReadme);
    EXPECT_TRUE(body.private_);
    runTask(vm.startUpload(body, &client));
    // The message after the check is evaluated only on failure, when there is an error to
    // dereference.
    ASSERT_FALSE(vm.lastUploadError()) << vm.lastUploadError()->toStdString();
    ASSERT_EQ(vm.uploadTasks().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !vm.uploadTasks().at(0).isActive(); }, 20s));
    EXPECT_EQ(vm.uploadTasks().at(0).statusValue(), HFUploadTaskDTO::Status::completed);
    EXPECT_TRUE(vm.uploadTasks().at(0).repoUrl.endsWith(body.repoId));

    // The next visit takes the stored token over what is typed.
    vm.stop();
    vm.setUploadToken(QStringLiteral("typed"));
    runTask(vm.start(&client));
    vm.stop();
    EXPECT_EQ(vm.uploadToken(), QStringLiteral("hf_devtoken123"));
}

// A refused cancel or remove of an upload shows on the screen's banner, as a
// refused action on a quantization task does: the upload sheet, which has its
// own error line, is closed by then.
TEST_F(QuantizationScreenVMTest, ARefusedUploadActionShowsOnTheScreensBanner)
{
    // Each case pairs the request the server is told to refuse with the start of the banner text
    // expected for it.
    struct Refused {
        bool cancel;
        const char* fault;
        const char* shown;
    };
    const Refused actions[] = {
        {true, "POST /admin/api/upload/cancel/*", "Cancel failed: HTTP 409"},
        {false, "DELETE /admin/api/upload/task/*", "Remove failed: HTTP 409"},
    };
    for (const Refused& refused : actions) {
        SCOPED_TRACE(refused.fault);
        // A new view model for each case starts without an error, so the second case cannot pass
        // on the banner left by the first. It is never started, so no polling runs beside the
        // action.
        QuantizationScreenVM vm(shortTiming(), memoryTokens());
        server.setFaults({{QString::fromLatin1(refused.fault),
                           QJsonObject{{"status", 409}, {"body", QJsonObject{{"detail", "the upload already finished"}}}}}});
        if (refused.cancel)
            vm.cancelUpload(QStringLiteral("up-1"), &client);
        else
            vm.removeUpload(QStringLiteral("up-1"), &client);
        // On failure the message shows whether the error went to the upload sheet's line instead
        // of the banner.
        ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }))
            << vm.lastUploadError().value_or(QStringLiteral("no error anywhere")).toStdString();
        EXPECT_TRUE(vm.lastError()->startsWith(QLatin1String(refused.shown))) << vm.lastError()->toStdString();
        EXPECT_TRUE(vm.lastError()->contains(QLatin1String("the upload already finished")));
    }
}
