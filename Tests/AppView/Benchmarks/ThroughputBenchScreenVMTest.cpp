// The throughput benchmark view model: the start request its form describes,
// the feature labels, the merged results and their export, and a run against
// the development server from the queue to the end of its upload.
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "Net/DTO/BenchActiveResponse.h"
#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/BenchStartResponse.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/FormatBytes.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Pure functions are checked first with hand-made forms and result rows, then the view model runs
// against a development server. The form turns into a request or into nothing, and finished rows
// are merged, sorted and exported as text. In the server tests one client drives the view model
// while a second one occupies or inspects the queue. Replies of the server can be replaced by
// faults, which hold a phase still long enough to be observed. Waiting goes through waitUntil,
// since starting a run returns before the server has answered.
ThroughputBenchForm chosen(const char* model = "demo-model")
{
    ThroughputBenchForm form;
    form.selectedModelId = QString::fromLatin1(model);
    return form;
}

// Only the lengths and the generation speed vary between rows. The other figures have more digits
// than the export prints, so its rounding shows: 210.04 becomes 210.0 and 1.84 becomes 1.8.
BenchResultDTO single(qint64 pp, qint64 tg, double genTps)
{
    BenchResultDTO r;
    r.testType = QStringLiteral("single");
    r.pp = pp;
    r.tg = tg;
    r.ttftMs = 210.04;
    r.tpotMs = 12.5;
    r.processingTps = 4875.25;
    r.genTps = genTps;
    r.e2eLatencyS = 1.84;
    r.totalThroughput = 626.4;
    r.peakMemoryBytes = 5'368'709'120;
    return r;
}

// Size and speed are optional because a row may arrive without them. The export then prints 0x for
// the size and a dash for the speed and the speed-up.
BenchResultDTO batch(std::optional<qint64> size, std::optional<double> tgTps)
{
    BenchResultDTO r;
    r.testType = QStringLiteral("batch");
    r.batchSize = size;
    r.tgTps = tgTps;
    r.ppTps = 900;
    r.avgTtftMs = 350.25;
    r.e2eLatencyS = 3.5;
    return r;
}

// Pollers that wait a moment instead of their periods.
Poller::Pause quickPause()
{
    // The requested period is ignored, so each pause lasts 20 ms. The lambda captures nothing,
    // which matters because its coroutine may resume after the lambda object is gone.
    return [](std::chrono::milliseconds) -> QCoro::Task<> {
        auto wait = QCoro::sleepFor(20ms);
        co_await wait;
    };
}

}

TEST(ThroughputBenchForm, DescribesTheRunOrNothingWhileIncomplete)
{
    // Naming a model is enough to complete a default form. The values below are therefore the
    // form's defaults, carried over unchanged.
    const auto request = chosen().startRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->promptLengths, (QList<qint64>{1024, 4096}));
    EXPECT_EQ(request->generationLength, 128);
    EXPECT_EQ(request->batchSizes, (QList<qint64>{2, 4}));
    EXPECT_EQ(request->contextProfile, BenchmarkContextProfile::codePython);
    EXPECT_EQ(request->warmupMode, BenchmarkWarmupMode::quick);
    EXPECT_FALSE(request->alignPromptToAne);
    EXPECT_FALSE(request->forceLmEngine);
    EXPECT_FALSE(request->external);

    // The typed generation length is read strictly: a leading plus sign is accepted, but blanks
    // around the digits are refused rather than trimmed. Zero and negative numbers count as
    // incomplete too.
    const struct {
        const char* what;
        std::function<void(ThroughputBenchForm&)> change;
        std::optional<qint64> generation;  // nothing: no request at all
    } cases[] = {
        {"a signed length", [](auto& f) { f.genLength = "+128"; }, 128},
        {"a blank before", [](auto& f) { f.genLength = " 128"; }, std::nullopt},
        {"a blank after", [](auto& f) { f.genLength = "128 "; }, std::nullopt},
        {"a letter", [](auto& f) { f.genLength = "12a"; }, std::nullopt},
        {"empty", [](auto& f) { f.genLength = ""; }, std::nullopt},
        {"zero", [](auto& f) { f.genLength = "0"; }, std::nullopt},
        {"negative", [](auto& f) { f.genLength = "-5"; }, std::nullopt},
        {"no prompt length", [](auto& f) { f.promptLengths.clear(); }, std::nullopt},
        {"no batch size", [](auto& f) { f.batchSizes.clear(); }, std::nullopt},
        {"no model", [](auto& f) { f.selectedModelId.clear(); }, std::nullopt},
        {"an endpoint of blanks", [](auto& f) {
             // Model name and switch are filled in, so the blank address alone must stop the
             // request.
             f.externalEnabled = true;
             f.externalBaseUrl = "  ";
             f.externalModel = "m";
         }, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case starts from a complete form, so its single change is the one thing that can
        // make the request disappear.
        ThroughputBenchForm form = chosen();
        c.change(form);
        const auto made = form.startRequest();
        EXPECT_EQ(made.has_value(), c.generation.has_value()) << c.what;
        // Both optionals are tested before they are read, because a mismatch above is reported
        // without ending the test.
        if (made && c.generation) {
            EXPECT_EQ(made->generationLength, *c.generation) << c.what;
        }
    }

    // No local model is selected here: with an external endpoint the request takes its model id
    // from the external name instead.
    ThroughputBenchForm outside = chosen("");
    // Given in descending order on purpose; the request must list them as 1024, 8192.
    outside.promptLengths = {8192, 1024};
    outside.externalEnabled = true;
    // Address and model name lose their surrounding white space, the line break included, while
    // the key is passed on exactly as typed.
    outside.externalBaseUrl = QStringLiteral("  http://10.0.0.5:8080/v1 \n");
    outside.externalModel = QStringLiteral(" llama ");
    outside.externalApiKey = QStringLiteral(" key ");
    // Asked for here, yet expected to be false in the request, because the engine choice does not
    // carry over to an external endpoint.
    outside.forceLmEngine = true;
    const auto external = outside.startRequest();
    ASSERT_TRUE(external);
    EXPECT_EQ(external->modelId, QStringLiteral("llama"));
    EXPECT_EQ(external->promptLengths, (QList<qint64>{1024, 8192}));
    EXPECT_FALSE(external->forceLmEngine);
    ASSERT_TRUE(external->external);
    EXPECT_EQ(*external->external,
              (BenchExternalEndpoint{QStringLiteral("http://10.0.0.5:8080/v1"), QStringLiteral(" key "),
                                     QStringLiteral("llama")}));
}

TEST(ThroughputBenchForm, NamesTheAccelerationFeaturesOfTheChosenModel)
{
    // Wraps the settings in a one-model list whose id equals the one chosen() selects by default,
    // as the labels are looked up by that id.
    const auto withSettings = [](std::function<void(ModelSettingsDTO&)> set) {
        ModelDTO model;
        model.id = QStringLiteral("demo-model");
        ModelSettingsDTO settings;
        set(settings);
        model.settings = settings;
        return QList<ModelDTO>{model};
    };
    const struct {
        const char* what;
        std::function<void(ModelSettingsDTO&)> set;
        QStringList flags;
    } cases[] = {
        {"nothing on", [](auto&) {}, {}},
        {"all five", [](auto& s) {
             // The expected labels also fix their order. Neither scheme nor bits are set, so the
             // KV label carries no suffix.
             s.dflashEnabled = s.specprefillEnabled = s.turboquantKvEnabled = s.mtpEnabled = s.vlmMtpEnabled = true;
         }, {"DFlash", "SpecPrefill", "TurboQuant KV", "Trellin MTP", "VLM MTP"}},
        {"affine4 in capitals", [](auto& s) {
             // The scheme is compared without regard to case, and affine4 keeps the plain label.
             s.turboquantKvEnabled = true;
             s.turboquantKvScheme = "AFFINE4";
         }, {"TurboQuant KV"}},
        {"affine8 at 4 bits", [](auto& s) {
             // This scheme replaces the name in the label, and the bit width follows it.
             s.turboquantKvEnabled = true;
             s.turboquantKvScheme = "affine8";
             s.turboquantKvBits = 4;
         }, {"Affine8 KV 4-bit"}},
        {"3.5 bits", [](auto& s) {
             s.turboquantKvEnabled = true;
             // A width without a scheme is appended to the plain label, and its fraction is kept.
             s.turboquantKvBits = 3.5;
         }, {"TurboQuant KV 3.5-bit"}},
        {"explicitly off", [](auto& s) { s.mtpEnabled = false; }, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosen().pendingFeatureFlags(withSettings(c.set)), c.flags) << c.what;

    ThroughputBenchForm outside = chosen();
    // Local model settings say nothing about a remote endpoint, so the labels vanish although the
    // selected model has a feature on.
    outside.externalEnabled = true;
    EXPECT_TRUE(outside.pendingFeatureFlags(withSettings([](auto& s) { s.dflashEnabled = true; })).isEmpty());
    // An id that is not in the list gives no labels rather than those of some other model.
    EXPECT_TRUE(chosen("other").pendingFeatureFlags(withSettings([](auto& s) { s.dflashEnabled = true; })).isEmpty());
}

TEST(ThroughputBenchResults, KeepsTheFirstOfEachTestSortedAndExportsThemAsTabs)
{
    BenchResultDTO unknown;
    unknown.testType = QStringLiteral("warmup");
    BenchResultDTO later = single(1024, 128, 1.0);  // a repeat of the first 1024/128: dropped
    // Seven rows go in and five remain: two single and three batch. The repeat and the row of an
    // unknown type are dropped.
    const auto results = ThroughputBenchResults::absorb(
        {single(4096, 128, 40.0), single(1024, 128, 50.0), batch(4, 170.0), later, unknown, batch(2, 95.5),
         batch(std::nullopt, std::nullopt)});
    ASSERT_EQ(results.single.size(), 2);
    EXPECT_EQ(results.single[0].pp, 1024);
    // 50.0 shows that the first 1024/128 row was kept; the later repeat has 1.0.
    EXPECT_EQ(results.single[0].genTps, 50.0);
    ASSERT_EQ(results.batch.size(), 3);
    // A row without a size sorts ahead of the sized ones.
    EXPECT_EQ(results.batch[0].batchSize, std::nullopt);
    EXPECT_EQ(results.batch[1].batchSize, 2);
    // Speed-ups are measured against this row's 50.0 tokens per second: 95.5 / 50 gives 1.91x and
    // 170 / 50 gives 3.40x.
    EXPECT_EQ(results.batchBaseline()->pp, 1024);

    // Formatted by the shared function, so the expectation does not depend on how that function
    // words a size.
    const QString memory = formatBytes(5'368'709'120);
    // The values 4875.25 and 350.25 lie exactly halfway and are expected as 4875.2 and 350.2. One
    // blank line separates the sections, and the text ends without a line break.
    const QString expected =
        QStringLiteral("# Context: Code (Python)\n# Model: demo-model\n# Engine: Auto\n\n"
                       "# Single request results\n"
                       "Test\tTTFT(ms)\tTPOT(ms)\tPP TPS\tTG TPS\tE2E(s)\tThroughput\tPeakMem\n"
                       "PP 1024 / TG 128\t210.0\t12.5\t4875.2\t50.0\t1.8\t626.4\t%1\n"
                       "PP 4096 / TG 128\t210.0\t12.5\t4875.2\t40.0\t1.8\t626.4\t%1\n\n"
                       "# Batch results\n"
                       "Batch\tTG TPS\tPP TPS\tavgTTFT(ms)\tE2E(s)\tSpeedup\n"
                       "1x baseline\t50.0\t4875.2\t210.0\t1.8\t1.00x\n"
                       "0x\t—\t900.0\t350.2\t3.5\t—\n"
                       "2x\t95.5\t900.0\t350.2\t3.5\t1.91x\n"
                       "4x\t170.0\t900.0\t350.2\t3.5\t3.40x")
            .arg(memory);
    EXPECT_EQ(results.exportText({"# Context: Code (Python)", "# Model: demo-model", "# Engine: Auto"}), expected);

    // Without a single result there is no baseline and no speed-up.
    const auto batchOnly = ThroughputBenchResults::absorb({batch(2, 95.5)});
    EXPECT_FALSE(batchOnly.batchBaseline());
    // An empty header still leaves its blank line, hence the leading line break. The 1x row is
    // left out and the speed-up becomes a dash.
    EXPECT_EQ(batchOnly.exportText({}), QStringLiteral("\n# Batch results\nBatch\tTG TPS\tPP TPS\tavgTTFT(ms)\tE2E(s)\t"
                                                       "Speedup\n2x\t95.5\t900.0\t350.2\t3.5\t—"));
}

namespace {

// Members are built in the order they are declared: the server must exist before the clients ask
// for its port. They go in reverse, so the view model is destroyed before the clients it was
// given.
class ThroughputBenchRunTest : public ::testing::Test {
protected:
    ThroughputBenchRunTest()
        : server([] {
            // The options are assembled in a lambda because the server is constructed from them in
            // the initializer list, before the constructor body runs.
            DevServer::Options options;
            options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("1"));
            return options;
        }())
    {
        // Gives the server one model to offer; the queue test relies on finding exactly one.
        TestFiles::writeText(server.basePath() + QStringLiteral("/models/demo-model/config.json"),
                             R"({"model_type": "llama"})");
        ThroughputBenchForm form = chosen();
        // One prompt length and one batch size keep a run short and make it yield one single row
        // and one batch row.
        form.promptLengths = {1024};
        form.batchSizes = {2};
        vm.setForm(form);
    }

    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    VORNClient other{QStringLiteral("127.0.0.1"), server.port()};
    ThroughputBenchScreenVM vm{quickPause(), nullptr};
};

}

TEST_F(ThroughputBenchRunTest, AQueuedRunStartsInTurnAndIsFollowedUntilItsUploadIsDone)
{
    // Another run occupies the server, so this one waits behind it.
    BenchStartRequest first = *chosen().startRequest();
    first.promptLengths = {1024};
    first.batchSizes = {2};
    const BenchStartResponse occupying = runTask(other.startThroughputBench(first));
    ASSERT_TRUE(occupying.benchId);

    runTask(vm.start(&client));
    ASSERT_EQ(vm.models().size(), 1);
    // The view model counts as running as soon as the call returns, before the reply. A queued
    // reply then switches it to waiting.
    vm.runBenchmark(client);
    EXPECT_TRUE(vm.running());
    ASSERT_TRUE(waitUntil([&] { return vm.queuedAhead().has_value(); }));
    // Zero, although the server is busy: the run in progress is not counted among those waiting
    // ahead.
    EXPECT_EQ(*vm.queuedAhead(), 0);
    EXPECT_FALSE(vm.running());
    EXPECT_TRUE(vm.isPollingQueue());

    // Ending the first run frees the server, and the queue poll then notices that the waiting run
    // has begun.
    runTask(other.cancelBench(*occupying.benchId));
    ASSERT_TRUE(waitUntil([&] { return vm.running(); }));
    EXPECT_FALSE(vm.queuedAhead());
    ASSERT_TRUE(vm.currentBenchId());
    const QString id = *vm.currentBenchId();

    // Once measured, the upload is followed while the server still sends it.
    const QString path = QStringLiteral("GET /admin/api/bench/") + id + QStringLiteral("/results");
    // Wait for a real measurement before the replies are replaced, since the faked reply below
    // contains no results.
    ASSERT_TRUE(waitUntil([&] { return !vm.singleResults().isEmpty(); }, 20s));
    // Answers each results request with a finished run whose upload is still under way, so this
    // short phase cannot slip by between two polls.
    server.setFaults({{path, QJsonObject{{"status", 200},
                                         {"body", QJsonObject{{"bench_id", id},
                                                              {"status", "completed"},
                                                              {"results", QJsonArray{}},
                                                              {"upload_state", QJsonObject{{"phase", "uploading"},
                                                                                           {"results", QJsonArray{}},
                                                                                           {"total", 2},
                                                                                           {"success_count", 0},
                                                                                           {"failed_count", 0},
                                                                                           {"skipped_features", QJsonArray{}}}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return vm.uploadState() && vm.uploadState()->phase == QStringLiteral("uploading"); }));
    // The run itself is over, but polling goes on for the sake of the upload.
    EXPECT_FALSE(vm.running());
    EXPECT_TRUE(vm.isPollingResults());
    // From here on the server's own replies come through again, and they lead to the end of the
    // upload.
    server.setFaults({});
    ASSERT_TRUE(waitUntil([&] { return !vm.isPollingResults(); }, 20s));
    EXPECT_EQ(vm.uploadState()->phase, QStringLiteral("done"));
    EXPECT_FALSE(vm.lastError());
    // The empty lists of the faked replies must not leave the results empty, nor may repeated
    // polls double them.
    EXPECT_EQ(vm.singleResults().size(), 1);
    EXPECT_EQ(vm.batchResults().size(), 1);
    EXPECT_TRUE(vm.exportText().startsWith(QStringLiteral("# Context: Code (Python)\n# Model: demo-model\n# Engine: Auto\n")));
}

TEST_F(ThroughputBenchRunTest, AnUnknownRunEndsThePollingWithTheServersAnswer)
{
    // Only the start is faked. The results request reaches the real server, which has no run of
    // that id.
    server.setFaults({{"POST /admin/api/bench/start",
                       QJsonObject{{"status", 200}, {"body", QJsonObject{{"bench_id", "bench-gone"}, {"status", "running"}}}}}});
    vm.runBenchmark(client);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !vm.isPollingResults(); }));
    EXPECT_FALSE(vm.running());
    // Exactly one request means the first refusal ended the polling without a retry.
    EXPECT_EQ(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/admin/api/bench/bench-gone/results")).size(), 1);
}

TEST_F(ThroughputBenchRunTest, AStartReplyNamingNoRunIsAFailure)
{
    // The reply succeeds as HTTP but carries neither a run id nor a queued state, so the view
    // model has nothing to follow.
    server.setFaults({{"POST /admin/api/bench/start",
                       QJsonObject{{"status", 200}, {"body", QJsonObject{{"status", "error"}}}}}});
    vm.runBenchmark(client);
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_EQ(*vm.lastError(), QStringLiteral("The server neither started nor queued the run."));
    EXPECT_FALSE(vm.running());
    EXPECT_FALSE(vm.queuedAhead());
    EXPECT_FALSE(vm.isPollingQueue());
    EXPECT_FALSE(vm.isPollingResults());
}

TEST_F(ThroughputBenchRunTest, CancellingAQueuedRunReturnsToIdleAtOnce)
{
    BenchStartRequest first = *vm.startRequest();
    runTask(other.startThroughputBench(first));
    vm.runBenchmark(client);
    ASSERT_TRUE(waitUntil([&] { return vm.queuedAhead().has_value(); }));
    vm.cancelBenchmark(client);
    // Checked without waiting: the view model leaves the queue on its own side before the server
    // confirms.
    EXPECT_FALSE(vm.queuedAhead());
    EXPECT_FALSE(vm.isPollingQueue());
    // The server removes the entry a little later, so its queue is asked again until it is empty,
    // through the client the view model does not use.
    ASSERT_TRUE(waitUntil([&] {
        return runTask(other.getActiveBench()).queue.isEmpty();
    }));
    EXPECT_FALSE(vm.running());
}
