/*
 * Checks the quantization and upload records on their own, with fixtures and inline JSON in place
 * of a server. Replies are decoded, and the larger ones encoded and decoded again to show that
 * nothing is lost. A quantization start request first passes through limitedTo, which cuts it down
 * to what the source model allows, and the tests look at both the reduced request and the body
 * encoded from it. The JSON constants near the end are spliced into the table of malformed
 * replies.
 */
#include "Fixture.h"
#include "WireJson.h"

#include "Net/DTO/HFUploadModelsResponse.h"
#include "Net/DTO/HFUploadStartRequest.h"
#include "Net/DTO/HFUploadStartResponse.h"
#include "Net/DTO/HFUploadTasksResponse.h"
#include "Net/DTO/HFValidateTokenRequest.h"
#include "Net/DTO/HFValidateTokenResponse.h"
#include "Net/DTO/ZQEstimateResponse.h"
#include "Net/DTO/ZQModelsResponse.h"
#include "Net/DTO/ZQStartRequest.h"
#include "Net/DTO/ZQStartResponse.h"
#include "Net/DTO/ZQTasksResponse.h"

#include <gtest/gtest.h>

namespace {

TEST(QuantizationRecords, ModelListDecodesWithOptionalEstimates)
{
    const auto reply = RecordCoder::decode<ZQModelsResponse>(readFixture("Quantization/models.json"));
    ASSERT_EQ(reply.models.size(), 1);
    const ZQModelInfo& source = reply.models.at(0);
    EXPECT_EQ(source.id(), "/models/Qwen3-8B");
    // Larger than 4294967295, the most an unsigned 32-bit integer holds, so the size needs a
    // 64-bit field.
    EXPECT_EQ(source.size, 16400000000LL);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(source.memoryStreaming, (ZQMemoryEstimate{6000000000LL, QStringLiteral("6.0 GB")}));
    EXPECT_FALSE(source.numExperts);
    EXPECT_TRUE(source.allowsZqh(3.5));
    EXPECT_FALSE(source.allowsZqh(4.0)); // the bound is exclusive
    // This entry says nothing about support or a level bound, and an unset support flag counts as
    // a refusal whatever level is asked for.
    const ZQModelInfo& bare = reply.allModels.at(0);
    EXPECT_FALSE(bare.zqhSupported);
    EXPECT_FALSE(bare.zqhMaxLevel);
    EXPECT_FALSE(bare.allowsZqh(2));
    // The whole estimate may be missing; once it is present, though, it must be complete, as
    // EstimateWithoutPeakText checks.
    EXPECT_FALSE(reply.allModels.at(1).memoryStreaming);
    EXPECT_EQ(RecordCoder::decode<ZQModelsResponse>(RecordCoder::encode(reply)), reply);

    const auto estimate = RecordCoder::decode<ZQEstimateResponse>(readFixture("Quantization/estimate.json"));
    EXPECT_DOUBLE_EQ(estimate.effectiveBpw, 4.53);
    EXPECT_EQ(estimate.memoryStreamingFormatted, "");
}

TEST(QuantizationRecords, TasksKeepUnknownStatesAndIntegerProgress)
{
    const auto reply = RecordCoder::decode<ZQTasksResponse>(readFixture("Quantization/tasks.json"));
    ASSERT_EQ(reply.tasks.size(), 2);
    const ZQTaskDTO& running = reply.tasks.at(0);
    EXPECT_EQ(running.statusValue(), ZQTaskDTO::Status::quantizing);
    EXPECT_TRUE(running.isRunning());
    // The field is a double even where the wire carries a whole number; 50 is exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(running.progress, 50.0);
    // The current time is passed in, which keeps the result fixed: 1741000012.5 less a start of
    // 1741000002.5 gives 10.
    EXPECT_DOUBLE_EQ(running.elapsedSeconds(1741000012.5), 10.0); // from the start, up to now
    const ZQTaskDTO& capitalised = reply.tasks.at(1);
    // A status spelled with a capital maps to no enum value and does not count as running.
    // Decoding still succeeds, so one odd task does not cost the whole list.
    EXPECT_FALSE(capitalised.statusValue());
    EXPECT_FALSE(capitalised.isRunning());
    // The 0 passed as the current time has no effect, because a completed task is measured up to
    // its completion.
    EXPECT_DOUBLE_EQ(capitalised.elapsedSeconds(0), 3600.0); // from creation when never started
    ZQTaskDTO backwards = capitalised;
    // Completion now lies five seconds before creation; the difference of -5 must be reported as
    // 0.
    backwards.completedAt = backwards.createdAt - 5;
    EXPECT_EQ(backwards.elapsedSeconds(0), 0.0);
    EXPECT_EQ(RecordCoder::decode<ZQTasksResponse>(RecordCoder::encode(reply)), reply);

    // A refusal carries no task, so the missing key must not be a decoding error; only success is
    // required.
    const auto refused = RecordCoder::decode<ZQStartResponse>(QByteArray(R"({"success": false})"));
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.task);
}

// Sets just the four properties that the limit cases vary. An empty zqh means that support was not
// reported, which is distinct from false.
ZQModelInfo sourceModel(bool mtp, const char* type, std::optional<bool> zqh, std::optional<double> maxLevel)
{
    ZQModelInfo m;
    m.hasMtpHeads = mtp;
    m.modelType = QString::fromLatin1(type);
    m.zqhSupported = zqh;
    m.zqhMaxLevel = maxLevel;
    return m;
}

// Options the source does not allow are sent switched off and not left out, so the body has the
// same keys for every source.
TEST(QuantizationRecords, StartBodyAlwaysHoldsThirteenKeys)
{
    ZQStartRequest request;
    request.modelPath = QStringLiteral("/models/Qwen3-8B");
    // Only white space: it must reach the wire as an empty string, checked below.
    request.imatrixCachePath = QStringLiteral("  \n");
    const QJsonObject body = encodedObject(request.limitedTo(sourceModel(false, "qwen3", std::nullopt, std::nullopt)));
    EXPECT_EQ(sortedKeys(body),
              QStringList({"dtype", "enhanced", "group_size", "hadamard", "imatrix_cache_path", "imatrix_reuse_cache",
                           "imatrix_strict", "model_path", "preserve_mtp", "preserve_ngram_table",
                           "sensitivity_model_path", "text_only", "zq_level"}));
    // This path was never set, and it goes out as an empty string rather than as null or a missing
    // key.
    EXPECT_EQ(body.value("sensitivity_model_path"), QJsonValue(""));
    EXPECT_EQ(body.value("imatrix_cache_path"), QJsonValue(""));
    // The test sets none of these three; the values are the request's defaults.
    EXPECT_EQ(body.value("group_size"), QJsonValue(64));
    EXPECT_EQ(body.value("dtype"), QJsonValue("bfloat16"));
    EXPECT_EQ(body.value("imatrix_reuse_cache"), QJsonValue(true));
}

// The source, level and enhanced flag are the input; the three flags after them are what should
// remain of a request that asked for everything.
struct LimitCase {
    const char* name;
    ZQModelInfo source;
    double level;
    bool enhanced;
    bool mtp;
    bool ngram;
    bool hadamard;
};

class StartLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(StartLimitsTest, SendsOnlyWhatTheSourceAllows)
{
    const LimitCase& c = GetParam();
    ZQStartRequest wanted;
    wanted.zqLevel = c.level;
    wanted.enhanced = c.enhanced;
    // All three are requested in every case, so a false in the result can only be the work of
    // limitedTo.
    wanted.preserveMtp = wanted.preserveNgramTable = wanted.hadamard = true;
    const ZQStartRequest sent = wanted.limitedTo(c.source);
    EXPECT_EQ(sent.preserveMtp, c.mtp);
    EXPECT_EQ(sent.preserveNgramTable, c.ngram);
    EXPECT_EQ(sent.hadamard, c.hadamard);
}

// NoMtpHeads and ZqhNeedsEnhanced differ only in the enhanced flag, which alone decides whether
// hadamard survives. With a bound of 4.0, level 4 loses it and level 3.5 keeps it, since the level
// must be strictly below the bound; without a bound, level 4 passes. In the deepseek_v41 case the
// ngram table stays, but hadamard goes because support is false.
INSTANTIATE_TEST_SUITE_P(Cases, StartLimitsTest, testing::Values(
    LimitCase{"NoMtpHeads", sourceModel(false, "qwen3", true, std::nullopt), 4, true, false, false, true},
    LimitCase{"DeepseekKeepsNgram", sourceModel(true, "deepseek_v41", false, std::nullopt), 4, true, true, true, false},
    LimitCase{"ZqhNeedsEnhanced", sourceModel(false, "qwen3", true, std::nullopt), 4, false, false, false, false},
    LimitCase{"ZqhAtTheBound", sourceModel(false, "qwen3", true, 4.0), 4, true, false, false, false},
    LimitCase{"ZqhBelowTheBound", sourceModel(false, "qwen3", true, 4.0), 3.5, true, false, false, true}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(UploadRecords, RepliesDecode)
{
    const auto token = RecordCoder::decode<HFValidateTokenResponse>(readFixture("Upload/validate_token.json"));
    EXPECT_EQ(token.username, "alice");
    ASSERT_EQ(token.orgs.size(), 2);
    EXPECT_EQ(token.orgs.at(1).id(), "team-x");
    // An empty list of organisations is valid, while a missing or null one fails in the malformed
    // table.
    EXPECT_TRUE(RecordCoder::decode<HFValidateTokenResponse>(QByteArray(R"({"username": "a", "orgs": []})")).orgs.isEmpty());

    const auto models = RecordCoder::decode<HFUploadModelsResponse>(readFixture("Upload/models.json"));
    EXPECT_EQ(models.zqModels.at(0).id(), "/models/Qwen3-8B-zq4");
    EXPECT_EQ(models.allModels.size(), 2);
    EXPECT_EQ(RecordCoder::decode<HFUploadModelsResponse>(RecordCoder::encode(models)), models);

    const auto tasks = RecordCoder::decode<HFUploadTasksResponse>(readFixture("Upload/tasks.json"));
    ASSERT_EQ(tasks.tasks.size(), 2);
    EXPECT_EQ(tasks.tasks.at(0).progress, 50.0);
    EXPECT_TRUE(tasks.tasks.at(0).isActive());
    EXPECT_EQ(tasks.tasks.at(1).statusValue(), HFUploadTaskDTO::Status::completed);
    EXPECT_EQ(RecordCoder::decode<HFUploadTasksResponse>(RecordCoder::encode(tasks)), tasks);

    const auto refused = RecordCoder::decode<HFUploadStartResponse>(QByteArray(R"({"success": false})"));
    EXPECT_FALSE(refused.task);
}

TEST(UploadRecords, ActiveOnlyWhilePendingOrUploading)
{
    // The last three entries are not known states: a different case, an empty text and an unknown
    // word all count as inactive.
    const std::pair<const char*, bool> cases[] = {{"pending", true},   {"uploading", true}, {"completed", false},
                                                  {"failed", false},   {"cancelled", false}, {"Uploading", false},
                                                  {"", false},         {"queued", false}};
    for (const auto& [status, active] : cases) {
        HFUploadTaskDTO task;
        task.status = QString::fromLatin1(status);
        // The status is added to the message because all entries share this one line.
        EXPECT_EQ(task.isActive(), active) << status;
    }
}

TEST(UploadRecords, StartBodyFollowsTheReadmeSource)
{
    const QStringList sevenKeys{"auto_readme", "hf_token", "model_path", "private", "readme_source_path",
                                "redownload_notice", "repo_id"};
    // A README source is given, so auto_readme and redownload_notice both go out false, even
    // though the fifth argument is true.
    const QJsonObject copied = encodedObject(
        HFUploadStartRequest::make("/m", "alice/m", "tok", "/models/other", true, false));
    EXPECT_EQ(sortedKeys(copied), sevenKeys);
    EXPECT_EQ(copied.value("auto_readme"), QJsonValue(false));
    EXPECT_EQ(copied.value("redownload_notice"), QJsonValue(false));
    EXPECT_EQ(copied.value("private"), QJsonValue(false));

    // With an empty source the same call turns auto_readme on and lets redownload_notice through;
    // the source path is still sent, as an empty string.
    const QJsonObject generated = encodedObject(HFUploadStartRequest::make("/m", "alice/m", "tok", "", true, true));
    EXPECT_EQ(sortedKeys(generated), sevenKeys);
    EXPECT_EQ(generated.value("readme_source_path"), QJsonValue(""));
    EXPECT_EQ(generated.value("auto_readme"), QJsonValue(true));
    EXPECT_EQ(generated.value("redownload_notice"), QJsonValue(true));
    EXPECT_EQ(generated.value("private"), QJsonValue(true));

    EXPECT_EQ(sortedKeys(encodedObject(HFValidateTokenRequest{QStringLiteral("hf_x")})), QStringList({"hf_token"}));
}

// Complete except that error is null, so the decoder can only fail there. Keep a single defect in
// each of these constants, or the expected path becomes ambiguous.
const char* const zqTask = R"({"task_id": "t", "model_name": "m", "model_path": "/m", "zq_level": 4,
    "output_name": "o", "output_path": "/o", "status": "pending", "progress": 0, "phase": "", "error": null,
    "created_at": 0, "started_at": 0, "completed_at": 0, "source_size": 0, "output_size": 0, "dtype": "bfloat16"})";

// Here the error is an empty string, which is accepted, and the null repo_url is the one defect.
const char* const uploadTask = R"({"task_id": "u", "model_name": "m", "model_path": "/m", "repo_id": "a/m",
    "status": "completed", "progress": 100, "error": "", "created_at": 0, "started_at": 0, "completed_at": 0,
    "total_size": 0, "total_size_formatted": "0 B", "repo_url": null})";

// The estimate has its byte count but lacks peak_formatted.
const char* const zqModel = R"({"path": "/m", "name": "m", "size": 1, "size_formatted": "1 B", "model_type": "qwen3",
    "is_quantized": false, "is_vlm": false, "has_mtp_heads": false, "memory_streaming": {"peak_bytes": 1}})";

class QuantizationMalformedTest : public testing::TestWithParam<MalformedReply> {};

TEST_P(QuantizationMalformedTest, FailsNamingTheField)
{
    EXPECT_EQ(failurePath(GetParam().decode, GetParam().json), GetParam().path);
}

// The first piece of each joined text is wrapped in std::string because two character pointers
// cannot be added. EstimateWithoutPeakText goes through a list, an element and a nested record, so
// its path has to collect all three levels. The text "4.5" is rejected where a number is expected,
// not converted.
INSTANTIATE_TEST_SUITE_P(Replies, QuantizationMalformedTest, testing::Values(
    MalformedReply{"EstimateWithoutPeakText", decodeAs<ZQModelsResponse>(),
                   std::string(R"({"models": [)") + zqModel + R"(], "all_models": []})",
                   "models[0].memory_streaming.peak_formatted"},
    MalformedReply{"TaskWithNullError", decodeAs<ZQTasksResponse>(), std::string(R"({"tasks": [)") + zqTask + "]}",
                   "tasks[0].error"},
    MalformedReply{"StartWithoutSuccess", decodeAs<ZQStartResponse>(), R"({})", "success"},
    MalformedReply{"ProgressAsText", decodeAs<ZQEstimateResponse>(),
                   R"({"effective_bpw": "4.5", "output_size_bytes": 1, "output_size_formatted": "1 B"})",
                   "effective_bpw"},
    MalformedReply{"ValidationWithoutOrgs", decodeAs<HFValidateTokenResponse>(), R"({"username": "a"})", "orgs"},
    MalformedReply{"ValidationWithNullOrgs", decodeAs<HFValidateTokenResponse>(), R"({"username": "a", "orgs": null})",
                   "orgs"},
    MalformedReply{"ModelsWithoutAllModels", decodeAs<HFUploadModelsResponse>(), R"({"zq_models": []})",
                   "all_models"},
    MalformedReply{"UploadTaskWithNullUrl", decodeAs<HFUploadTasksResponse>(),
                   std::string(R"({"tasks": [)") + uploadTask + "]}", "tasks[0].repo_url"}),
    [](const testing::TestParamInfo<MalformedReply>& info) { return std::string(info.param.name); });

} // namespace
