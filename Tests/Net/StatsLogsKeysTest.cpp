/*
 * Checks the records for statistics, usage, logs, cache clearing, keys and plain status replies
 * against fixtures and short literal bodies. Several fixtures are decoded, compared in a few
 * telling values, then encoded again and compared as whole objects, so a member that the record
 * drops or renames shows up as a difference. The failure checks compare the path of the field that
 * could not be read, not the wording of the error. Each test stands on its own, and the stats
 * tests share one minimal body made by statsWith.
 */
#include "Fixture.h"
#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateSubKeyRequest.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/DTO/DeleteSubKeyRequest.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/RevealApiKeyResponse.h"
#include "Net/DTO/SetupApiKeyRequest.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UsageHistoryDTO.h"

#include <gtest/gtest.h>

namespace {

// Builds the smallest body that decodes as StatsDTO, with extra placed just before the closing
// brace. extra must therefore be empty or begin with a comma, as in ,"port":null.
QByteArray statsWith(const char* extra)
{
    return QByteArray(R"({"total_tokens_served":10,"total_cached_tokens":0,"cache_efficiency":50,)"
                      R"("total_prompt_tokens":0,"total_completion_tokens":0,"total_requests":0,)"
                      R"("avg_prefill_tps":0,"avg_generation_tps":0,"uptime_seconds":1,"active_models":{"models":[]})")
        + extra + "}";
}

TEST(StatsTest, DecodesTheFixtureAndEncodesItBack)
{
    const auto stats = RecordCoder::decode<StatsDTO>(readFixture("stats.json"));
    EXPECT_EQ(stats.totalTokensServed, 10);
    EXPECT_EQ(stats.cacheEfficiency, 42.5);
    EXPECT_EQ(stats.activeModels.models.at(0).activeRequests, 1);
    // Dereferences the optional directly, so the fixture must keep its runtime_cache member.
    EXPECT_EQ(stats.runtimeCache->effectiveBlockSizes, (QList<qint64>{256, 512}));
    // Empty optionals are not written, so this holds only while the fixture has no null members
    // and none that the record does not know.
    EXPECT_EQ(RecordCoder::encodeValue(stats).toObject(), fixtureObject("stats.json"));
    EXPECT_EQ(RecordCoder::decode<StatsDTO>(readFixture("stats.json")), stats);
}

TEST(StatsTest, OptionalPartsAndWholeNumbers)
{
    // The efficiency is sent as 50 without a fraction and must still read as the double 50.0.
    const auto stats = RecordCoder::decode<StatsDTO>(statsWith(R"(,"port":null,"runtime_cache":null)"));
    EXPECT_EQ(stats.cacheEfficiency, 50.0);
    EXPECT_FALSE(stats.port.has_value());
    EXPECT_FALSE(stats.runtimeCache.has_value());
    EXPECT_FALSE(stats.activeModels.totalActiveRequests.has_value());
    // A null member and a missing one must give equal records.
    EXPECT_EQ(RecordCoder::decode<StatsDTO>(statsWith("")), stats);
}

struct FailureCase {
    const char* name;
    QByteArray json;
    // Written in wire keys, with dots between levels and indexes in brackets, such as
    // active_models.models[0].id.
    const char* path;
};

class StatsFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(StatsFailureTest, FailsAtThePath)
{
    EXPECT_EQ(decodingFailurePath<StatsDTO>(GetParam().json), QString::fromLatin1(GetParam().path));
}

// Fields are read in order and the first failure ends the decode: the first body lacks nearly
// everything, yet only total_cached_tokens is named. An optional part that is present is still
// checked in full, so a runtime_cache without its file count fails, and a string for the optional
// port is an error and not an empty value.
INSTANTIATE_TEST_SUITE_P(Replies, StatsFailureTest, testing::Values(
    FailureCase{"NoActiveModels", R"({"total_tokens_served":1})", "total_cached_tokens"},
    FailureCase{"CacheWithoutFiles", statsWith(R"(,"runtime_cache":{"total_size_bytes":1})"), "runtime_cache.total_num_files"},
    FailureCase{"ActiveModelWithoutId", statsWith("").replace(R"("models":[])", R"("models":[{"pinned":true}])"),
                "active_models.models[0].id"},
    FailureCase{"StringForOptionalPort", statsWith(R"(,"port":"8000")"), "port"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(UsageTest, DecodesTheFixture)
{
    const auto usage = RecordCoder::decode<UsageHistoryDTO>(readFixture("usage.json"));
    EXPECT_EQ(usage.enabled, true);
    // The totals span all models and so carry no model id, while the row for a single model does.
    EXPECT_FALSE(usage.totals.modelId.has_value());
    EXPECT_EQ(usage.models.at(0).modelId, "qwen");
    EXPECT_FALSE(usage.models.at(0).generationTps.has_value());
    EXPECT_EQ(usage.heatmap.at(1).tokens, (QList<qint64>{5, 6}));
    EXPECT_EQ(RecordCoder::encodeValue(usage).toObject(), fixtureObject("usage.json"));
    // Empty lists are accepted for models and heatmap, so the first thing wrong is inside totals,
    // and the path names both levels.
    EXPECT_EQ(decodingFailurePath<UsageHistoryDTO>(
                  R"({"available":true,"dropped_requests":0,"totals":{"requests":1},"models":[],"heatmap":[]})"),
              "totals.total_tokens");
}

TEST(LogsTest, DecodesAndRequiresEveryField)
{
    const auto logs = RecordCoder::decode<LogsDTO>(readFixture("logs.json"));
    EXPECT_EQ(logs.totalLines, 1200);
    EXPECT_EQ(logs.availableFiles, (QStringList{"server.log", "server.log.1"}));
    // The log text is not the whole log: it has a single line break, while total_lines says 1200.
    EXPECT_EQ(logs.logs.count('\n'), 1);
    // An empty text and a count of zero are proper values; only a missing member fails, as the
    // next check shows.
    EXPECT_EQ(RecordCoder::decode<LogsDTO>(QByteArray(
                  R"({"logs":"","total_lines":0,"log_file":"server.log","available_files":[]})")).totalLines, 0);
    EXPECT_EQ(decodingFailurePath<LogsDTO>(R"({"logs":"","total_lines":0,"log_file":"server.log"})"), "available_files");
}

TEST(CacheClearTest, CountsAreRequiredOnlyForTheDiskCache)
{
    EXPECT_EQ(decodingFailurePath<ClearSsdCacheResponse>(R"({"status":"ok"})"), "total_deleted");
    // The same body that fails above decodes here, with the count left empty. A caller must test
    // totalCleared before using it.
    EXPECT_FALSE(RecordCoder::decode<ClearHotCacheResponse>(QByteArray(R"({"status":"ok"})")).totalCleared.has_value());
}

TEST(KeysTest, SubKeyRepliesAndRequests)
{
    const auto created = RecordCoder::decode<CreateSubKeyResponse>(readFixture("sub-key-created.json"));
    // The creation time stays the text that was sent and is not parsed into a date.
    EXPECT_EQ(created.subKey->createdAt, "2025-03-03T08:15:00Z");
    EXPECT_EQ(RecordCoder::encodeValue(created).toObject(), fixtureObject("sub-key-created.json"));
    // A refused request sends sub_key as null, and the reply still decodes, so subKey has to be
    // tested before use.
    EXPECT_FALSE(RecordCoder::decode<CreateSubKeyResponse>(QByteArray(R"({"success":false,"sub_key":null})"))
                     .subKey.has_value());
    // name is a plain string and not an optional, so an empty one is still written as "".
    // Comparing bytes also fixes the compact form without spaces.
    EXPECT_EQ(RecordCoder::encode(CreateSubKeyRequest{.key = "k", .name = ""}), R"({"key":"k","name":""})");
    EXPECT_EQ(RecordCoder::encode(DeleteSubKeyRequest{.key = "k"}), R"({"key":"k"})");
    EXPECT_EQ(RecordCoder::encodeValue(SetupApiKeyRequest{.apiKey = "K", .apiKeyConfirm = "K"}).toObject(),
              (QJsonObject{{"api_key", "K"}, {"api_key_confirm", "K"}}));
    EXPECT_EQ(RecordCoder::decode<RevealApiKeyResponse>(QByteArray(R"({"api_key":"secret"})")).apiKey, "secret");
    EXPECT_EQ(decodingFailurePath<RevealApiKeyResponse>("{}"), "api_key");
}

TEST(SimpleStatusTest, AnyObjectOfTheRightKindsDecodes)
{
    // No member is required, so an empty object equals a default record. A member that is present
    // must still have the right kind, as "yes" for success shows.
    EXPECT_EQ(RecordCoder::decode<SimpleStatusResponse>(QByteArray("{}")), SimpleStatusResponse{});
    EXPECT_EQ(RecordCoder::decode<SimpleStatusResponse>(QByteArray(R"({"success":false,"other":[1]})")).success, false);
    EXPECT_EQ(decodingFailurePath<SimpleStatusResponse>(R"({"success":"yes"})"), "success");
    // An array or an empty body fails before any field is reached, so the path is empty.
    EXPECT_EQ(decodingFailurePath<SimpleStatusResponse>("[]"), "");
    EXPECT_EQ(decodingFailurePath<SimpleStatusResponse>(""), "");
}

} // namespace
