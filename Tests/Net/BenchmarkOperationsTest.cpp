// Throughput, long-context, accuracy and ANE tuning runs and the device record
// through VORNClient against the development server.
#include "LongWork.h"

#include "Net/DTO/ANETuningCancelResponse.h"
#include "Net/DTO/ANETuningStartRequest.h"
#include "Net/DTO/ANETuningStartResponse.h"
#include "Net/DTO/ANETuningStatusResponse.h"
#include "Net/DTO/AccuracyQueueAddRequest.h"
#include "Net/DTO/AccuracyQueueStatus.h"
#include "Net/DTO/AccuracyResultsResponse.h"
#include "Net/DTO/BenchActiveResponse.h"
#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/BenchQueueResponse.h"
#include "Net/DTO/BenchResultsResponse.h"
#include "Net/DTO/BenchStartRequest.h"
#include "Net/DTO/BenchStartResponse.h"
#include "Net/DTO/ContextBenchStartRequest.h"
#include "Net/DTO/ContextBenchStartResponse.h"
#include "Net/DTO/ContextBenchStatusResponse.h"
#include "Net/DTO/DeviceInfoDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"

#include <gtest/gtest.h>

namespace {

// The installed model folder and the requests must use the same name, so both take it from here.
const QString kModel = QStringLiteral("Bench-1B");

// GoogleTest builds a new fixture object for each test, so each one gets its own harness and
// installs the model again before its body runs.
class BenchmarkOperations : public testing::Test {
protected:
    explicit BenchmarkOperations(double speed = kFastWork)
        : admin(ClientHarness::kKey, workSpeed(speed))
    {
        // The 32768 here is the native context length that the context run is later expected to
        // report and to be capped by.
        addModelWithWeights(admin, kModel, QJsonObject{{"model_type", "llama"}, {"max_position_embeddings", 32768}});
    }

    ClientHarness admin;
    // This refers into admin, so it must stay declared after it: members are initialised in
    // declaration order.
    VORNClient& client = admin.client;
};

// Slow work keeps a run going while a test queues, inspects and cancels, so those tests can check
// states directly without polling.
class SlowBenchmarkOperations : public BenchmarkOperations {
protected:
    SlowBenchmarkOperations()
        : BenchmarkOperations(kSlowWork)
    {
    }
};

// Fields not set here keep the record's defaults. A test that needs another value, such as a
// generation length, changes the returned copy.
BenchStartRequest throughput(QList<qint64> promptLengths, QList<qint64> batchSizes)
{
    BenchStartRequest request;
    request.modelId = kModel;
    request.promptLengths = std::move(promptLengths);
    request.batchSizes = std::move(batchSizes);
    return request;
}

// Any status other than running ends the polling, including cancelled, so callers still have to
// check which one they got.
bool benchEnded(const BenchResultsResponse& reply)
{
    return reply.status != QLatin1String("running");
}

// The map gives a sample count for each benchmark, with 0 meaning the whole dataset. The 4 is the
// batch size, and false leaves thinking off.
AccuracyQueueAddRequest accuracyJob(QMap<QString, qint64> benchmarks)
{
    return AccuracyQueueAddRequest{kModel, std::move(benchmarks), 4, false};
}

// withOverrideDependencies() drops overrides whose prerequisite is off. Both overrides set here
// survive it, because neither depends on one that is missing.
ANETuningStartRequest tuning()
{
    ANETuningStartRequest request;
    request.modelId = kModel;
    request.allowCpu = true;
    request.allowAneGdn = true;
    return request.withOverrideDependencies();
}

} // namespace

TEST_F(BenchmarkOperations, DeviceInfoDescribesThisMachine)
{
    const auto device = runTask(client.getDeviceInfo());
    ASSERT_TRUE(device.chipName.has_value());
    EXPECT_FALSE(device.chipName->isEmpty());
    EXPECT_GT(device.memoryGb.value_or(0), 0);
}

TEST_F(BenchmarkOperations, ThroughputRunReturnsResultsThatFollowFromItsParameters)
{
    const auto started = runTask(client.startThroughputBench(throughput({1024, 4096}, {2})));
    ASSERT_TRUE(started.isStarted());
    // Two prompt lengths give two single runs and the one batch size adds a third, which comes
    // last in the results.
    EXPECT_EQ(started.totalTests, 3);
    const auto first = pollUntil([&] { return client.getBenchResults(*started.benchId); }, benchEnded);
    EXPECT_EQ(first.status, QStringLiteral("completed"));
    ASSERT_EQ(first.results.size(), 3);
    EXPECT_EQ(first.results[0].testType, QStringLiteral("single"));
    EXPECT_EQ(first.results[0].pp, 1024);
    // Figures are checked by relation, not by value: the 1024 token prompt must process faster
    // than the 4096 token one.
    EXPECT_GT(first.results[0].processingTps.value_or(0), first.results[1].processingTps.value_or(0));
    EXPECT_EQ(first.results[2].batchSize, 2);
    ASSERT_TRUE(first.uploadState.has_value());
    EXPECT_EQ(first.uploadState->phase, QStringLiteral("done"));
    // Three tests ran, but there are only two upload results, as many as there are prompt lengths.
    EXPECT_EQ(first.uploadState->results.size(), 2);
    EXPECT_FALSE(runTask(client.getActiveBench()).running);

    // The same parameters give the same figures; a custom generation length is not submitted.
    auto again = throughput({1024, 4096}, {2});
    again.generationLength = 64;
    const auto second = runTask(client.startThroughputBench(again));
    const auto repeat = pollUntil([&] { return client.getBenchResults(*second.benchId); }, benchEnded);
    EXPECT_EQ(repeat.results[1].processingTps, first.results[1].processingTps);
    EXPECT_EQ(repeat.uploadState->skippedReason, QStringLiteral("custom_generation_length"));
}

TEST_F(BenchmarkOperations, ContextRunMeasuresAWindow)
{
    // The target is twice the model's window of 32768, so the run completes but measures 32768
    // tokens and names the native length as the cap.
    const auto started = runTask(client.startContextBench(ContextBenchStartRequest{kModel, 65536}));
    EXPECT_EQ(started.targetTokens, 65536);
    const auto status = pollUntil([&] { return client.getContextBenchStatus(started.benchId); },
                                  [](const ContextBenchStatusResponse& s) { return s.isTerminal(); });
    EXPECT_EQ(status.status, QStringLiteral("completed"));
    ASSERT_TRUE(status.result.has_value());
    EXPECT_EQ(status.result->nativeContextLength, 32768);
    EXPECT_EQ(status.result->measuredTokens, 32768);
    EXPECT_EQ(status.result->cappedBy, QStringLiteral("native"));
}

TEST_F(BenchmarkOperations, AccuracyJobAccumulatesResultsUntilReset)
{
    const auto queued = runTask(client.addAccuracyQueue(accuracyJob({{"gsm8k", 50}, {"mmlu_pro", 0}})));
    // The reply may come before or after the server picks the job up, so either state is accepted.
    EXPECT_TRUE(queued.running || !queued.queue.isEmpty());
    // Both conditions are needed: a job still waiting in the queue also shows running as false,
    // and stopping there would read the results too early.
    const auto status = pollUntil([&] { return client.getAccuracyQueueStatus(); },
                                  [](const AccuracyQueueStatus& s) { return !s.running && s.queue.isEmpty(); });
    EXPECT_EQ(status.phase, QStringLiteral("completed"));
    const auto results = runTask(client.listAccuracyResults());
    ASSERT_EQ(results.results.size(), 2);
    EXPECT_EQ(results.results[0].id(), QStringLiteral("gsm8k::") + kModel);
    EXPECT_EQ(results.results[0].total, 50);
    EXPECT_EQ(results.results[0].upload->outcome(), AccuracyUploadDTO::Outcome::skipped);
    EXPECT_GT(results.results[1].total, 1000); // 0 asks for the whole dataset
    runTask(client.resetAccuracyResults());
    EXPECT_TRUE(runTask(client.listAccuracyResults()).results.isEmpty());
}

TEST_F(BenchmarkOperations, AneTuningRecommendsTheFastestCandidate)
{
    const auto started = runTask(client.startANETuning(tuning()));
    EXPECT_GT(started.total, 0);
    const auto status = pollUntil([&] { return client.getANETuningResults(started.tuningId); },
                                  [](const ANETuningStatusResponse& s) { return s.status != QLatin1String("running"); });
    EXPECT_EQ(status.status, QStringLiteral("completed"));
    EXPECT_EQ(status.current, status.total);
    ASSERT_TRUE(status.recommendation.has_value());
    EXPECT_EQ(status.recommendation->sequenceLength, 2048);
    // The best speed is worked out again from the candidates, with a missing speed counted as 0,
    // and has to equal the recommended one.
    double fastest = 0;
    for (const ANETuningCandidateDTO& candidate : status.results) {
        EXPECT_EQ(candidate.samples.size(), 2);
        fastest = std::max(fastest, candidate.processingTps.value_or(0));
    }
    EXPECT_EQ(status.recommendation->processingTps, fastest);
}

TEST_F(SlowBenchmarkOperations, QueuedRunsAreRemovedAndRunningOnesCancelled)
{
    // The first run has to be still going when the second is requested, otherwise the second would
    // start instead of being queued.
    const auto first = runTask(client.startThroughputBench(throughput({1024}, {})));
    const auto second = runTask(client.startThroughputBench(throughput({2048}, {})));
    EXPECT_EQ(second.status, QStringLiteral("queued"));
    // The run in progress is not an entry of the queue, so the second run has none ahead of it.
    EXPECT_EQ(second.runsAhead(), 0);
    const auto active = runTask(client.getActiveBench());
    EXPECT_TRUE(active.running);
    EXPECT_EQ(active.benchId, first.benchId);
    ASSERT_EQ(active.queue.size(), 1);
    // A waiting run is removed by its queue id, while a running one is cancelled by its bench id.
    // Emptying the queue first also means that no waiting run can take over after the cancel, so
    // the server can be expected to be idle.
    EXPECT_TRUE(runTask(client.removeThroughputQueue(*second.queueId)).queue.isEmpty());

    EXPECT_EQ(runTask(client.cancelBench(*first.benchId)).status, QStringLiteral("cancelled"));
    EXPECT_EQ(runTask(client.getBenchResults(*first.benchId)).status, QStringLiteral("cancelled"));
    EXPECT_FALSE(runTask(client.getActiveBench()).running);

    // A cancelled run keeps its record: its status can still be fetched by id, but there is no
    // result in it. The tuning run below follows the same rule with its recommendation.
    const auto context = runTask(client.startContextBench(ContextBenchStartRequest{kModel, 16384}));
    EXPECT_EQ(runTask(client.cancelContextBench(context.benchId)).benchId, context.benchId);
    const auto contextStatus = runTask(client.getContextBenchStatus(context.benchId));
    EXPECT_EQ(contextStatus.status, QStringLiteral("cancelled"));
    EXPECT_FALSE(contextStatus.result.has_value());

    const auto ane = runTask(client.startANETuning(tuning()));
    EXPECT_EQ(runTask(client.cancelANETuning(ane.tuningId)).tuningId, ane.tuningId);
    const auto aneStatus = runTask(client.getANETuningResults(ane.tuningId));
    EXPECT_EQ(aneStatus.status, QStringLiteral("cancelled"));
    EXPECT_FALSE(aneStatus.recommendation.has_value());
}

TEST_F(SlowBenchmarkOperations, AccuracyQueueEntriesAreRemovedAndTheRunningJobCancelled)
{
    runTask(client.addAccuracyQueue(accuracyJob({{"gsm8k", 50}})));
    const auto waiting = runTask(client.addAccuracyQueue(accuracyJob({{"humaneval", 0}, {"mbpp", 100}})));
    EXPECT_TRUE(waiting.running);
    ASSERT_EQ(waiting.queue.size(), 1);
    // The benchmarks were passed in a QMap, which is ordered by key, so humaneval comes before
    // mbpp.
    EXPECT_EQ(waiting.queue[0].benchmarks, (QList<QString>{"humaneval", "mbpp"}));
    // The argument is a position among the waiting jobs. The running job is not counted, so 0
    // removes the second job added.
    EXPECT_TRUE(runTask(client.removeAccuracyQueue(0)).queue.isEmpty());

    runTask(client.cancelAccuracyBench());
    const auto status = runTask(client.getAccuracyQueueStatus());
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.phase, QStringLiteral("cancelled"));
    // The cancelled job must not leave partial results behind.
    EXPECT_TRUE(runTask(client.listAccuracyResults()).results.isEmpty());
}
