/*
 * Checks the benchmark, accuracy and ANE tuning records against JSON without a server. Bytes come
 * from a fixture or a literal, RecordCoder::decode builds the record, and encodedObject turns a
 * record back into JSON so its keys can be inspected. Several tests encode a decoded record and
 * decode it again to show that nothing they compare is lost. Others fill records by hand to test
 * derived answers such as id(), outcome() and runsAhead(). Replies that must be rejected are
 * gathered in one parameterised suite at the end, which compares the path of the failing field.
 * The tests share no changing state, so their order does not matter.
 */
#include "Fixture.h"
#include "WireJson.h"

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
#include "Net/EnumRawValue.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <array>

namespace {

// --- throughput ----------------------------------------------------------------

TEST(ThroughputRecords, ResultsReplyDecodesEveryNestedRecord)
{
    const auto reply = RecordCoder::decode<BenchResultsResponse>(readFixture("Bench/results.json"));
    EXPECT_EQ(reply.contextProfile, BenchmarkContextProfile::codePython);
    ASSERT_EQ(reply.results.size(), 3);
    const BenchResultDTO& single = reply.results.at(0);
    EXPECT_EQ(single.e2eLatencyS, 1.85);
    // The value is above 4294967295, so it does not fit in 32 bits; the field has to be 64 bits
    // wide.
    EXPECT_EQ(single.peakMemoryBytes, 5200000000LL);
    ASSERT_TRUE(single.systemMetrics);
    EXPECT_EQ(single.systemMetrics->cpu->pAvg, 20.1);
    EXPECT_EQ(single.systemMetrics->thermal->max, 1);
    EXPECT_EQ(single.systemMetrics->memory->totalRam, 64.0);
    EXPECT_EQ(reply.results.at(1).avgTtftMs, 900.0);
    // Metrics are optional per row: the first row carries them and this one does not.
    EXPECT_FALSE(reply.results.at(1).systemMetrics);
    EXPECT_EQ(reply.results.at(2).testType, "warmup");

    const BenchUploadStateDTO& upload = *reply.uploadState;
    EXPECT_EQ(upload.phase, "done");
    EXPECT_EQ(upload.results.at(0).submissionId, "sub-77");
    EXPECT_EQ(upload.results.at(0).id(), 1024);
    EXPECT_FALSE(upload.results.at(1).submissionId); // "submission_id" is not the key
    EXPECT_EQ(upload.featureFlags->at(0).chipText(), "MTP · 2 heads");
    EXPECT_EQ(upload.featureFlags->at(1).chipText(), "ANE");
    // Comparing the whole reply covers the nested rows, metrics and upload state too, so a field
    // lost or renamed on encoding shows up here.
    EXPECT_EQ(RecordCoder::decode<BenchResultsResponse>(RecordCoder::encode(reply)), reply);
}

TEST(ThroughputRecords, ResultRowsDifferingInMetricsAreUnequal)
{
    const auto reply = RecordCoder::decode<BenchResultsResponse>(readFixture("Bench/results.json"));
    BenchResultDTO changed = reply.results.at(0);
    // The change is made in a copy, three levels down, so the rows differ only if equality
    // compares the contents of the nested optional records.
    changed.systemMetrics->gpu->utilMax = 98.0;
    EXPECT_NE(changed, reply.results.at(0));
}

TEST(ThroughputRecords, WireKeysOfAwkwardNames)
{
    // Names with digits or single letters are where the conversion to snake case could go wrong:
    // e2eLatencyS has to become e2e_latency_s, and pAvg p_avg.
    BenchResultDTO row;
    row.testType = QStringLiteral("batch");
    row.e2eLatencyS = 1;
    row.avgTtftMs = 2;
    row.systemMetrics = BenchSystemMetricsDTO{};
    // CPU is filled by position, and the third value is pAvg.
    row.systemMetrics->cpu = BenchSystemMetricsDTO::CPU{std::nullopt, std::nullopt, 3.0, std::nullopt};
    const QJsonObject json = encodedObject(row);
    // Optional fields that are not set leave no key at all, so a row with four fields set has
    // exactly four keys.
    EXPECT_EQ(sortedKeys(json), QStringList({"avg_ttft_ms", "e2e_latency_s", "system_metrics", "test_type"}));
    EXPECT_EQ(json.value("system_metrics").toObject().value("cpu").toObject().value("p_avg"), QJsonValue(3.0));
}

TEST(ThroughputRecords, StartBodyCarriesEnumsByRawValueAndExternalOnlyWhenSet)
{
    // The values are matched to fields by position, so a change in the record's field order has to
    // be repeated here.
    BenchStartRequest request{QStringLiteral("qwen3-8b"), BenchmarkContextProfile::codePython,
                              BenchmarkWarmupMode::ane2048, false, {1024, 4096}, 128, {1, 4}, false, std::nullopt};
    const QJsonObject local = encodedObject(request);
    // The request has nine fields, and the unset external one is left out rather than written as
    // null, which leaves eight.
    EXPECT_EQ(local.size(), 8);
    EXPECT_FALSE(local.contains("external"));
    EXPECT_EQ(local.value("context_profile"), QJsonValue("code_python"));
    // Enums travel as their raw value, not as the C++ name: ane2048 is written as ane_2048.
    EXPECT_EQ(local.value("warmup_mode"), QJsonValue("ane_2048"));
    EXPECT_EQ(local.value("prompt_lengths").toArray().at(1), QJsonValue(4096));
    EXPECT_TRUE(local.contains("align_prompt_to_ane"));
    EXPECT_TRUE(local.contains("force_lm_engine"));

    // Once external is set, all three of its keys are written, including the API key that was
    // given as a default QString.
    request.external = BenchExternalEndpoint{QStringLiteral("http://10.0.0.2:8000/v1"), QString(),
                                             QStringLiteral("qwen3-8b")};
    const QJsonObject external = encodedObject(request).value("external").toObject();
    EXPECT_EQ(sortedKeys(external), QStringList({"api_key", "base_url", "model"}));
    EXPECT_EQ(external.value("api_key"), QJsonValue(""));

    QStringList profiles;
    for (BenchmarkContextProfile profile : allBenchmarkContextProfiles)
        profiles.append(enumRawValue(profile));
    // This pins both the raw values and the order in which allBenchmarkContextProfiles lists them.
    EXPECT_EQ(profiles, QStringList({"code_python", "code_mixed", "novel_ko", "novel_en", "novel_ja"}));
}

TEST(ThroughputRecords, QueueRepliesTellStartedFromQueued)
{
    const auto queued = RecordCoder::decode<BenchStartResponse>(readFixture("Bench/start_queued.json"));
    EXPECT_FALSE(queued.isStarted());
    // runsAhead() is the position of the reply's own queue id in the queue it carries, so 1 means
    // that one other run goes first.
    EXPECT_EQ(queued.runsAhead(), 1);
    BenchStartResponse started = queued;
    started.benchId = QStringLiteral("b-2");
    started.status = QStringLiteral("running");
    EXPECT_TRUE(started.isStarted());
    // The bench id is still set at this point, so it is the status that makes isStarted() false.
    started.status = QStringLiteral("queued");
    EXPECT_FALSE(started.isStarted());
    // An id that is not in the queue, or a reply with no queue at all, gives 0 instead of an
    // error.
    BenchStartResponse unknownEntry = queued;
    unknownEntry.queueId = QStringLiteral("q-9");
    EXPECT_EQ(unknownEntry.runsAhead(), 0);
    unknownEntry.queue.reset();
    EXPECT_EQ(unknownEntry.runsAhead(), 0);

    const auto active = RecordCoder::decode<BenchActiveResponse>(readFixture("Bench/active.json"));
    EXPECT_TRUE(active.running);
    // A queue entry may come without an id, and the reply still decodes.
    EXPECT_FALSE(active.queue.at(1).queueId);
    EXPECT_EQ(RecordCoder::decode<BenchQueueResponse>(QByteArray(R"({"queue": []})")).queue.size(), 0);
    EXPECT_EQ(RecordCoder::decode<BenchCancelResponse>(QByteArray(R"({"status": "cancelled"})")).status, "cancelled");

    const auto device = RecordCoder::decode<DeviceInfoDTO>(readFixture("Bench/device_info.json"));
    EXPECT_EQ(device.chipName, "Apple M4 Max");
    EXPECT_EQ(device.gpuCores, 40);
    // An empty object is a valid device record: a missing value becomes an empty optional, not a
    // failure.
    EXPECT_FALSE(RecordCoder::decode<DeviceInfoDTO>(QByteArray("{}")).memoryGb);
}

TEST(ThroughputRecords, ContextProfileAbsentOrNullGivesNone)
{
    // A missing key and an explicit null mean the same for an optional enum. An unknown word does
    // not: it fails to decode, as the malformed replies below show.
    for (const char* json : {R"({"bench_id": "b", "status": "running", "results": []})",
                             R"({"bench_id": "b", "status": "running", "results": [], "context_profile": null})"})
        EXPECT_FALSE(RecordCoder::decode<BenchResultsResponse>(QByteArray(json)).contextProfile);
}

// --- long context ------------------------------------------------------------

TEST(ContextRecords, StatusDecodesWithAndWithoutResult)
{
    const auto status = RecordCoder::decode<ContextBenchStatusResponse>(readFixture("Bench/context_status.json"));
    EXPECT_TRUE(status.isTerminal());
    EXPECT_EQ(status.progress, 100.0);
    EXPECT_EQ(status.error, "");
    ASSERT_TRUE(status.result);
    EXPECT_EQ(status.result->appliedTokens, 40960);
    EXPECT_EQ(status.result->prefillTps, 0.0);
    // A prefill speed of 0 stands for not measured: the raw field keeps the 0.0, but
    // knownPrefillTps() is empty, so callers do not show it as a real speed.
    EXPECT_FALSE(status.result->knownPrefillTps());
    EXPECT_FALSE(status.result->verifiedPromptTokens);
    EXPECT_EQ(RecordCoder::decode<ContextBenchStatusResponse>(RecordCoder::encode(status)), status);

    // This text has no braces of its own. The opening one is added in the loop and each tail
    // brings the closing one, which gives one reply without a result and one where it is null.
    const char* base = R"("bench_id": "c", "status": "running", "phase": "search", "progress": 5, "message": "")";
    for (const std::string tail : {"}", R"(, "result": null})"})
        EXPECT_FALSE(RecordCoder::decode<ContextBenchStatusResponse>(
                         QByteArray::fromStdString("{" + std::string(base) + tail))
                         .result);

    const ContextBenchStartRequest start{QStringLiteral("qwen3-8b"), 131072};
    EXPECT_EQ(sortedKeys(encodedObject(start)), QStringList({"model_id", "target_tokens"}));
    EXPECT_EQ(RecordCoder::decode<ContextBenchStartResponse>(
                  QByteArray(R"({"bench_id": "c", "status": "queued", "target_tokens": 65536})"))
                  .targetTokens,
              65536);
}

TEST(ContextRecords, TerminalStatesIgnoreLetterCase)
{
    // The whole word has to match, in any letter case: ERROR is terminal, but complete, without
    // the final d, is not. An empty status counts as not finished.
    const std::pair<const char*, bool> cases[] = {{"completed", true}, {"Cancelled", true}, {"ERROR", true},
                                                  {"running", false},  {"complete", false}, {"", false}};
    for (const auto& [word, terminal] : cases) {
        ContextBenchStatusResponse status;
        status.status = QString::fromLatin1(word);
        EXPECT_EQ(status.isTerminal(), terminal) << word;
    }
}

// --- accuracy ----------------------------------------------------------------

TEST(AccuracyRecords, QueueAndResultsDecode)
{
    const auto status = RecordCoder::decode<AccuracyQueueStatus>(readFixture("Accuracy/queue_status.json"));
    EXPECT_TRUE(status.isActivelyEvaluating());
    EXPECT_EQ(status.lastProgress->benchTotal, 2);
    // On the wire this is a list, so the order is kept as sent and is not sorted: mmlu_pro stays
    // before humaneval.
    EXPECT_EQ(status.queue.at(0).benchmarks, QList<QString>({"mmlu_pro", "humaneval"}));
    EXPECT_EQ(RecordCoder::decode<AccuracyQueueStatus>(RecordCoder::encode(status)).queue, status.queue);
    EXPECT_TRUE(RecordCoder::decode<AccuracyQueueStatus>(QByteArray(R"({"running": false, "queue": []})")).queue.isEmpty());

    const auto results = RecordCoder::decode<AccuracyResultsResponse>(readFixture("Accuracy/results.json"));
    ASSERT_EQ(results.results.size(), 3);
    const AccuracyResultDTO& gsm = results.results.at(0);
    EXPECT_EQ(gsm.id(), "gsm8k::qwen3-8b");
    // Category names are data, so Algebra_Basic keeps its capitals. It comes first because QMap
    // orders its keys and capitals sort before small letters.
    EXPECT_EQ(gsm.categoryScores->keys(), QList<QString>({"Algebra_Basic", "word_problems"}));
    EXPECT_EQ(gsm.upload->submissionId, "acc-sub-1");
    EXPECT_FALSE(gsm.upload->duplicate);
    EXPECT_EQ(gsm.upload->outcome(), AccuracyUploadDTO::Outcome::uploaded);
    EXPECT_EQ(results.results.at(1).upload->outcome(), AccuracyUploadDTO::Outcome::skipped);
    // This upload is present with nothing set in it, which is not the same as a row without an
    // upload.
    EXPECT_EQ(results.results.at(2).upload, AccuracyUploadDTO{});
    EXPECT_EQ(results.results.at(2).accuracy, 1.0);
    EXPECT_EQ(RecordCoder::decode<AccuracyResultsResponse>(RecordCoder::encode(results)).results, results.results);
}

TEST(AccuracyRecords, ActivelyEvaluatingOnlyInItsPhases)
{
    struct Case {
        bool running;
        std::optional<QString> phase;
        bool active;
    };
    // Running is required in every active row, and then the phase decides. No phase at all counts
    // as active, but an empty one does not, and the match is case sensitive: evaluating is
    // accepted and Evaluating is not.
    const Case cases[] = {{true, std::nullopt, true},  {true, "loading", true},    {true, "pending", true},
                          {true, "evaluating", true},  {true, "Evaluating", false}, {true, "", false},
                          {true, "scoring", false},    {false, "evaluating", false}, {false, std::nullopt, false}};
    for (const Case& c : cases) {
        AccuracyQueueStatus status;
        status.running = c.running;
        status.phase = c.phase;
        EXPECT_EQ(status.isActivelyEvaluating(), c.active) << c.running << " " << c.phase.value_or("<none>").toStdString();
    }
}

TEST(AccuracyRecords, IdsAndUploadOutcomes)
{
    // The id is made of benchmark and model alone. A better score therefore keeps the id but makes
    // the records unequal, while another model changes the id.
    AccuracyResultDTO a{QStringLiteral("gsm8k"), QStringLiteral("m1"), 0.5, 1, 2, 1, false, {}, {}};
    AccuracyResultDTO moreAccurate = a;
    moreAccurate.accuracy = 0.9;
    AccuracyResultDTO otherModel = a;
    otherModel.modelId = QStringLiteral("m2");
    EXPECT_EQ(a.id(), moreAccurate.id());
    EXPECT_NE(a, moreAccurate);
    EXPECT_NE(a.id(), otherModel.id());

    using O = AccuracyUploadDTO::Outcome;
    // The cases below fix the precedence of outcome(): a skip wins over an error, and an error
    // wins over a URL. With a URL and no error, duplicate chooses between alreadyPresent and
    // uploaded. If none of these is there, the outcome is none.
    const auto upload = [](const char* json) { return RecordCoder::decode<AccuracyUploadDTO>(QByteArray(json)); };
    EXPECT_EQ(upload(R"({"id": "s1"})").submissionId, "s1");
    EXPECT_EQ(upload(R"({"id": "s1"})").outcome(), O::none);
    // The submission id is read from the key id, so the key that its name suggests is ignored
    // without an error.
    EXPECT_FALSE(upload(R"({"submission_id": "s1"})").submissionId);
    EXPECT_EQ(upload(R"({"skipped": "below minimum", "error": "boom"})").outcome(), O::skipped);
    EXPECT_EQ(upload(R"({"error": "boom", "url": "https://x.example/1"})").outcome(), O::failed);
    // An empty error text counts as no error, so the URL and the duplicate flag decide here.
    EXPECT_EQ(upload(R"({"error": "", "url": "https://x.example/1", "duplicate": true})").outcome(), O::alreadyPresent);
    EXPECT_EQ(upload(R"({"url": "https://x.example/1", "duplicate": null})").outcome(), O::uploaded);
    // Text that is not a valid URL does not fail decoding; it counts as no URL, so nothing is
    // reported as uploaded.
    EXPECT_EQ(upload(R"({"url": "http://[bad"})").outcome(), O::none);
}

TEST(AccuracyRecords, QueueAddBodyKeepsBenchmarkKeys)
{
    const AccuracyQueueAddRequest request{QStringLiteral("qwen3-8b"),
                                          {{QStringLiteral("gsm8k"), 50}, {QStringLiteral("mmlu_pro"), 0}}, 4, true};
    const QJsonObject body = encodedObject(request);
    EXPECT_EQ(sortedKeys(body), QStringList({"batch_size", "benchmarks", "enable_thinking", "model_id"}));
    // The benchmark names are map keys and pass through unchanged. The 0 has to be written as
    // well, since it asks for the whole dataset and leaving it out would drop the benchmark.
    EXPECT_EQ(body.value("benchmarks").toObject(), QJsonObject({{"gsm8k", 50}, {"mmlu_pro", 0}}));
}

// --- ANE tuning --------------------------------------------------------------

TEST(ANETuningRecords, StatusDecodesCandidatesAndRecommendation)
{
    const auto status = RecordCoder::decode<ANETuningStatusResponse>(readFixture("ANETuning/status.json"));
    EXPECT_FALSE(status.isRunning());
    ASSERT_EQ(status.results.size(), 2);
    EXPECT_EQ(status.results.at(0).id(), "gpu_only");
    EXPECT_EQ(status.results.at(0).samples, QList<double>({1200.5, 1190.0}));
    EXPECT_TRUE(status.results.at(1).samples.isEmpty());
    EXPECT_FALSE(status.results.at(1).cpuEnabled);
    const ANETuningRecommendationDTO& best = *status.recommendation;
    EXPECT_FALSE(best.isK2());
    EXPECT_EQ(best.sequenceLength, 2048);
    EXPECT_FALSE(best.tailPaddingMinTokens);
    EXPECT_EQ(best.cpuThreads, 4);
    EXPECT_EQ(status.terminationReason, "finished");
    // The second pass compares the candidates and the recommendation, the parts with nested
    // records.
    const auto again = RecordCoder::decode<ANETuningStatusResponse>(RecordCoder::encode(status));
    EXPECT_EQ(again.results, status.results);
    EXPECT_EQ(again.recommendation, status.recommendation);

    const auto bare = RecordCoder::decode<ANETuningStatusResponse>(QByteArray(
        R"({"tuning_id": "a", "model_id": "m", "status": "Running", "phase": "p", "message": "", "current": 0,
            "total": 0, "results": []})"));
    EXPECT_FALSE(bare.recommendation);
    EXPECT_FALSE(bare.isRunning()); // only "running" exactly keeps polling

    EXPECT_EQ(RecordCoder::decode<ANETuningStartResponse>(QByteArray(R"({"tuning_id": "a", "status": "running", "total": 6})")).total, 6);
    EXPECT_EQ(RecordCoder::decode<ANETuningCancelResponse>(QByteArray(R"({"status": "cancelled", "tuning_id": "a"})")).tuningId, "a");
}

// Overrides in order: CPU, CPU gate, CPU down, GDN on ANE, GDN on CPU, CPU shared resource.
struct TuneCase {
    // The name ends up in the test's name, so it has to be made of letters, digits and
    // underscores.
    const char* name;
    std::array<bool, 6> overrides;
    QStringList trueKeys;
};

class ANETuningStartTest : public testing::TestWithParam<TuneCase> {};

TEST_P(ANETuningStartTest, KeepsTheOverrideDependencies)
{
    const auto& o = GetParam().overrides;
    // The 5 is the number of repeats, chosen to differ from the 2 that the body must carry. The
    // six flags follow in the order given above TuneCase.
    const ANETuningStartRequest chosen{QStringLiteral("qwen3-8b"), 2048, 5, o[0], o[1], o[2], o[3], o[4], o[5]};
    const QJsonObject body = encodedObject(chosen.withOverrideDependencies());
    // Model, sequence length, repeats and six overrides make nine keys. An override that is off is
    // written as false, not left out.
    EXPECT_EQ(body.size(), 9);
    EXPECT_EQ(body.value("repeats"), QJsonValue(2));
    EXPECT_EQ(body.value("sequence_length"), QJsonValue(2048));
    QStringList trueKeys;
    // QJsonObject iterates in key order, so the expected lists in the cases have to be sorted
    // alphabetically.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.value() == QJsonValue(true))
            trueKeys.append(it.key());
    }
    EXPECT_EQ(trueKeys, GetParam().trueKeys);
}

// In the first case CPU is off, which clears the gate, down, GDN on CPU and shared resource
// overrides and leaves only GDN on ANE. In the second, GDN on CPU is cleared because GDN on ANE is
// off, though CPU itself is on. The last case shows that nothing is cleared when every
// prerequisite is met.
INSTANTIATE_TEST_SUITE_P(Cases, ANETuningStartTest, testing::Values(
    TuneCase{"CpuOffAllElseOn", {false, true, true, true, true, true}, {"allow_ane_gdn"}},
    TuneCase{"GdnOnCpuNeedsGdnOnAne", {true, false, false, false, true, false}, {"allow_cpu"}},
    TuneCase{"EverythingOn", {true, true, true, true, true, true},
             {"allow_ane_gdn", "allow_cpu", "allow_cpu_down", "allow_cpu_gate", "allow_cpu_gdn",
              "allow_cpu_shared_resource"}}),
    [](const testing::TestParamInfo<TuneCase>& info) { return std::string(info.param.name); });

// --- malformed replies ---------------------------------------------------------

const char* const uploadStateWithout = R"({"bench_id": "b", "status": "completed", "results": [],
    "upload_state": {"phase": "idle", "results": [], "total": 0, "success_count": 0, "failed_count": 0}})";

class BenchmarkMalformedTest : public testing::TestWithParam<MalformedReply> {};

TEST_P(BenchmarkMalformedTest, FailsNamingTheField)
{
    // failurePath gives the place where decoding failed, with dots between nested fields and an
    // index in brackets for list elements, as in results[0].upload.duplicate.
    EXPECT_EQ(failurePath(GetParam().decode, GetParam().json), GetParam().path);
}

// Each reply has one defect, a missing field or a wrong value, and is otherwise complete, so that
// the path can only name that field. When a record gains a required field, these texts need it
// too. Values are not coerced: "5" is no number, 1 is no boolean, and an enum word has to match
// its raw value in letter case.
INSTANTIATE_TEST_SUITE_P(Replies, BenchmarkMalformedTest, testing::Values(
    MalformedReply{"ProfileInOtherCase", decodeAs<BenchResultsResponse>(),
                   R"({"bench_id": "b", "status": "running", "results": [], "context_profile": "Code_Python"})",
                   "context_profile"},
    MalformedReply{"UploadStateWithoutSkippedFeatures", decodeAs<BenchResultsResponse>(), uploadStateWithout,
                   "upload_state.skipped_features"},
    MalformedReply{"ResultRowWithoutType", decodeAs<BenchResultsResponse>(),
                   R"({"bench_id": "b", "status": "running", "results": [{"pp": 1}]})", "results[0].test_type"},
    MalformedReply{"ActiveWithoutQueue", decodeAs<BenchActiveResponse>(), R"({"running": false})", "queue"},
    MalformedReply{"ContextStartWithoutTarget", decodeAs<ContextBenchStartResponse>(),
                   R"({"bench_id": "c", "status": "queued"})", "target_tokens"},
    MalformedReply{"ContextProgressAsText", decodeAs<ContextBenchStatusResponse>(),
                   R"({"bench_id": "c", "status": "running", "phase": "p", "progress": "5", "message": ""})",
                   "progress"},
    MalformedReply{"ContextResultAppliedAsNumber", decodeAs<ContextBenchStatusResponse>(),
                   R"({"bench_id": "c", "status": "running", "phase": "p", "progress": 5, "message": "",
                       "result": {"model_id": "m", "target_tokens": 1, "measured_tokens": 1, "verified_tokens": 1,
                                  "applied_tokens": 1, "applied": 1, "capped_by": "target", "attempts": 1,
                                  "duration_s": 1}})",
                   "result.applied"},
    MalformedReply{"AccuracyStatusWithoutQueue", decodeAs<AccuracyQueueStatus>(), R"({"running": true})", "queue"},
    MalformedReply{"AccuracyResultWithoutThinking", decodeAs<AccuracyResultsResponse>(),
                   R"({"running": false, "results": [{"benchmark": "gsm8k", "model_id": "m", "accuracy": 0.5,
                       "correct": 1, "total": 2, "time_s": 1}]})",
                   "results[0].thinking_used"},
    MalformedReply{"AccuracyUploadOfWrongType", decodeAs<AccuracyResultsResponse>(),
                   R"({"running": false, "results": [{"benchmark": "gsm8k", "model_id": "m", "accuracy": 0.5,
                       "correct": 1, "total": 2, "time_s": 1, "thinking_used": false, "upload": {"duplicate": "no"}}]})",
                   "results[0].upload.duplicate"},
    MalformedReply{"TuningWithoutResults", decodeAs<ANETuningStatusResponse>(),
                   R"({"tuning_id": "a", "model_id": "m", "status": "running", "phase": "p", "message": "",
                       "current": 0, "total": 1})",
                   "results"},
    MalformedReply{"CandidateWithoutSamples", decodeAs<ANETuningStatusResponse>(),
                   R"({"tuning_id": "a", "model_id": "m", "status": "running", "phase": "p", "message": "",
                       "current": 0, "total": 1, "results": [{"label": "x", "enabled": true, "gdn_enabled": false}]})",
                   "results[0].samples"},
    MalformedReply{"RecommendationWithoutSequenceLength", decodeAs<ANETuningStatusResponse>(),
                   R"({"tuning_id": "a", "model_id": "m", "status": "completed", "phase": "p", "message": "",
                       "current": 1, "total": 1, "results": [],
                       "recommendation": {"enabled": true, "gdn_enabled": false}})",
                   "recommendation.sequence_length"},
    MalformedReply{"CancelWithoutTuningId", decodeAs<ANETuningCancelResponse>(), R"({"status": "cancelled"})",
                   "tuning_id"}),
    [](const testing::TestParamInfo<MalformedReply>& info) { return std::string(info.param.name); });

} // namespace
