/*
 * Checks how settings replies are decoded into records and how records and patches are encoded
 * back to JSON. Replies come either from the full fixture or from small bodies built by
 * withServer, which supplies the section a reply can't do without. Failure cases compare the path
 * carried by the decoding error, and patch tests compare parsed JSON objects, so that key order
 * doesn't matter there.
 */
#include "Fixture.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"

#include <gtest/gtest.h>

namespace {

// A bare member without outer braces, so that withServer can put other sections after it.
const char* const kServer = R"("server":{"host":"0.0.0.0","port":8000,"log_level":"info","server_aliases":[]})";

QByteArray withServer(const char* rest)
{
    // The comma is added only when more text follows: an empty `rest` gives {"server":{...}},
    // since a trailing comma would not be valid JSON. `rest` is dereferenced, so it must not be
    // null.
    return QByteArray("{") + kServer + (*rest ? "," : "") + rest + "}";
}

TEST(GlobalSettingsTest, DecodesAFullReply)
{
    // The optional sections below are dereferenced without a check, so the fixture has to keep
    // each section this test reads.
    const auto settings = RecordCoder::decode<GlobalSettingsDTO>(readFixture("global-settings.json"));
    EXPECT_EQ(settings.server.port, 8000);
    EXPECT_EQ(settings.server.serverAliases, QStringList{"vorn.local"});
    EXPECT_EQ(settings.scheduler->maxConcurrentRequests, 8);
    EXPECT_EQ(settings.memory->memoryGuardCustomCeilingGb, 24.5);
    // An assertion that stops the test, because at(1) below needs two entries.
    ASSERT_EQ(settings.auth->subKeys->size(), 2);
    EXPECT_EQ(settings.auth->subKeys->at(1).createdAt, "2025-03-02T11:30:00.123Z");
    EXPECT_EQ(settings.sampling->topK, 40);
    const auto& preview = *settings.system->memoryGuardPreview;
    EXPECT_EQ(preview.keys(), (QStringList{"balanced", "custom_tier"})); // keys as sent
    EXPECT_EQ(preview["balanced"].binding, "metal_cap");
    EXPECT_EQ(preview["custom_tier"].ceilingBytes, 1073741824);
    EXPECT_FALSE(preview["custom_tier"].reserveBytes.has_value());
    // 8589934592 is 8 * 2^30, more than 32 bits can hold, so a field narrowed to int would fail
    // here.
    EXPECT_EQ(settings.externalEngines->brumo->models->at(0).memoryBudgetBytes, 8589934592);
    EXPECT_EQ(settings.integrations->brumoMaxMemoryGb, 24.5);
    EXPECT_FALSE(settings.integrations->vibeModel.has_value());
}

TEST(GlobalSettingsTest, EncodesBackToTheSameObject)
{
    const auto settings = RecordCoder::decode<GlobalSettingsDTO>(readFixture("global-settings.json"));
    // Compared as objects, so layout and key order are free, but a key that is lost, added or
    // turned into null fails. The next line then goes through the encoded bytes and compares
    // records instead.
    EXPECT_EQ(RecordCoder::encodeValue(settings).toObject(), fixtureObject("global-settings.json"));
    EXPECT_EQ(RecordCoder::decode<GlobalSettingsDTO>(RecordCoder::encode(settings)), settings);
}

TEST(GlobalSettingsTest, WholeNumbersReadAsDoubles)
{
    // The numbers are written without a decimal point on purpose. The first literal ends in a
    // comma because the two are joined into one text, and sampling is given in full because a
    // partial one is refused, as the PartialSampling case shows.
    const auto settings = RecordCoder::decode<GlobalSettingsDTO>(withServer(
        R"("integrations":{"brumo_max_memory_gb":24,"brumo_ssd_cache_gb":0},)"
        R"("sampling":{"max_context_window":1,"max_tokens":2,"temperature":1,"top_p":1,"top_k":0,"repetition_penalty":1})"));
    EXPECT_EQ(settings.integrations->brumoMaxMemoryGb, 24.0);
    EXPECT_EQ(settings.integrations->brumoSsdCacheGb, 0.0); // present: cache off, not absent
    EXPECT_EQ(settings.sampling->temperature, 1.0);
}

TEST(GlobalSettingsTest, AbsentAndNullSectionsAreAbsent)
{
    // Serves as the baseline: the reply with "model":null must equal this record as a whole, so
    // null and a missing key can't be told apart after decoding.
    const auto onlyServer = RecordCoder::decode<GlobalSettingsDTO>(withServer(""));
    EXPECT_FALSE(onlyServer.model.has_value());
    EXPECT_FALSE(onlyServer.integrations.has_value());
    EXPECT_EQ(RecordCoder::decode<GlobalSettingsDTO>(withServer(R"("model":null)")), onlyServer);
    const auto empties = RecordCoder::decode<GlobalSettingsDTO>(
        withServer(R"("integrations":{},"external_engines":{},"idle_timeout":{"idle_timeout_seconds":null},"usage":{})"));
    // An empty object is not the same as an absent section: the result equals a default-built
    // section, whereas onlyServer above has no value there.
    EXPECT_EQ(empties.integrations, GlobalSettingsDTO::IntegrationsSettings{});
    EXPECT_FALSE(empties.externalEngines->brumo.has_value());
    EXPECT_FALSE(empties.idleTimeout->idleTimeoutSeconds.has_value());
    EXPECT_FALSE(empties.usage->usageHistory.has_value());

    // Sections holding just their required keys, with false or empty values, must equal
    // default-built ones. Changing a default in the DTO would therefore break this.
    const auto bare = RecordCoder::decode<GlobalSettingsDTO>(withServer(
        R"("auth":{"api_key_set":false},"network":{"http_proxy":"","https_proxy":"","no_proxy":"","ca_bundle":""})"));
    EXPECT_EQ(bare.auth, GlobalSettingsDTO::AuthSettings{}); // no key, switches and sub-keys absent
    EXPECT_EQ(bare.network, GlobalSettingsDTO::NetworkDTO{});
}

class GlobalSettingsFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(GlobalSettingsFailureTest, FailsTheWholeReplyAtThePath)
{
    // A reply that decodes gives nullopt, which equals no path, so a case also fails when the
    // decoder is too lenient.
    EXPECT_EQ(decodingFailurePath<GlobalSettingsDTO>(GetParam().json), QString::fromLatin1(GetParam().path));
}

// Paths use the JSON keys, not the C++ field names, with list positions in brackets and map keys
// as plain steps, as in "memory_guard_preview.safe.free_bytes". A bad optional section fails the
// whole reply instead of being dropped. When several keys are wrong or missing, one path is
// reported: NetworkNumberForProxy also lacks three keys, yet "network.http_proxy" is expected, so
// the case depends on that field being decoded before them.
INSTANTIATE_TEST_SUITE_P(Replies, GlobalSettingsFailureTest, testing::Values(
    FailureCase{"NoServer", R"({"usage":{}})", "server"},
    FailureCase{"NullServer", R"({"server":null})", "server"},
    FailureCase{"SchedulerWithoutMax", withServer(R"("scheduler":{"chunked_prefill":true})"),
                "scheduler.max_concurrent_requests"},
    FailureCase{"CacheWithoutEnabled", withServer(R"("cache":{})"), "cache.enabled"},
    FailureCase{"PartialSampling", withServer(R"("sampling":{"temperature":0.7})"), "sampling.max_context_window"},
    FailureCase{"BrumoWithoutAvailable", withServer(R"("external_engines":{"brumo":{}})"),
                "external_engines.brumo.available"},
    FailureCase{"StringForInteger", withServer(R"("integrations":{"web_search_max_results":"3"})"),
                "integrations.web_search_max_results"},
    FailureCase{"SubKeyWithoutCreatedAt", withServer(R"("auth":{"api_key_set":true,"sub_keys":[{"key":"k","name":""}]})"),
                "auth.sub_keys[0].created_at"},
    FailureCase{"PreviewWrongType", withServer(R"("system":{"memory_guard_preview":{"safe":{"free_bytes":"1"}}})"),
                "system.memory_guard_preview.safe.free_bytes"},
    FailureCase{"NetworkMissingCa", withServer(R"("network":{"http_proxy":"","https_proxy":"","no_proxy":""})"),
                "network.ca_bundle"},
    FailureCase{"NetworkNullProxy",
                withServer(R"("network":{"http_proxy":null,"https_proxy":"","no_proxy":"","ca_bundle":""})"),
                "network.http_proxy"},
    FailureCase{"NetworkNumberForProxy", withServer(R"("network":{"http_proxy":8080})"), "network.http_proxy"}),
    caseName<FailureCase>);

TEST(GlobalSettingsPatchTest, SendsOnlyWhatIsSet)
{
    // A patch field has three states: unset is left out, a value is sent, and null() is sent as an
    // explicit null. Here a fresh patch gives "{}", and after two assignments exactly two keys
    // appear, one of them null.
    GlobalSettingsPatch patch;
    EXPECT_EQ(RecordCoder::encode(patch), "{}");
    patch.brumoMaxMemoryGb = 24;
    patch.brumoSsdCacheGb = PatchOptionalInt::null();
    EXPECT_EQ(RecordCoder::encodeValue(patch).toObject(),
              (QJsonObject{{"brumo_max_memory_gb", 24}, {"brumo_ssd_cache_gb", QJsonValue::Null}}));
}

TEST(GlobalSettingsPatchTest, EncodesEveryKindOfValue)
{
    // Empty strings and an empty list count as set and must be sent; dropping them as if unset
    // would leave no way to empty a setting.
    GlobalSettingsPatch patch;
    patch.port = 8080;
    patch.samplingTemperature = 0.7;
    patch.serverAliases = QStringList{};
    patch.brumoPath = QString("");
    patch.mcpConfig = QString("");
    patch.memoryPrefillMemoryGuard = true;
    patch.idleTimeoutSeconds = PatchOptionalInt::null();
    EXPECT_EQ(RecordCoder::encodeValue(patch).toObject(),
              (QJsonObject{{"port", 8080}, {"sampling_temperature", 0.7}, {"server_aliases", QJsonArray{}},
                           {"brumo_path", ""}, {"mcp_config", ""}, {"memory_prefill_memory_guard", true},
                           {"idle_timeout_seconds", QJsonValue::Null}}));
    // Equality has to look at the other fields too: both patches have port 8080, but the first
    // still carries more. Assigning {} unsets them all, after which the port alone makes the two
    // equal.
    GlobalSettingsPatch onlyPort;
    onlyPort.port = 8080;
    EXPECT_NE(patch, onlyPort);
    patch = {};
    patch.port = 8080;
    EXPECT_EQ(patch, onlyPort);
}

TEST(GlobalSettingsPatchTest, RefusesNonFiniteNumbers)
{
    // JSON has no way to write NaN, so encoding must throw instead of putting something else in
    // its place.
    GlobalSettingsPatch patch;
    patch.samplingTopP = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(RecordCoder::encode(patch), EncodingError);
}

TEST(GlobalSettingsPatchTest, RepliesAndWebSearchTest)
{
    // "success" is required, while "message" may be missing, as the next reply shows.
    EXPECT_EQ(decodingFailurePath<UpdateGlobalSettingsResponse>(R"({"message":"ok"})"), "success");
    const auto update = RecordCoder::decode<UpdateGlobalSettingsResponse>(
        QByteArray(R"({"success":true,"runtime_applied":["port"]})"));
    EXPECT_EQ(update.runtimeApplied, QStringList{"port"});

    // Unlike unset patch fields, the empty strings of this request are sent, so all five keys are
    // expected.
    const WebSearchTestRequest request{.provider = "brave", .braveApiKey = "", .searxngUrl = "", .ddgsBackends = "",
                                       .maxResults = 3};
    EXPECT_EQ(RecordCoder::encodeValue(request).toObject(),
              (QJsonObject{{"provider", "brave"}, {"brave_api_key", ""}, {"searxng_url", ""}, {"ddgs_backends", ""},
                           {"max_results", 3}}));

    // "results" and "error" may be absent, but once present their contents are checked in full: an
    // empty error fails at its message, and a result without a snippet fails at its index.
    EXPECT_FALSE(RecordCoder::decode<WebSearchTestResponse>(QByteArray(R"({"ok":true})")).results.has_value());
    EXPECT_EQ(decodingFailurePath<WebSearchTestResponse>(R"({"ok":false,"error":{}})"), "error.message");
    EXPECT_EQ(decodingFailurePath<WebSearchTestResponse>(R"({"ok":true,"results":[{"title":"t","url":"u"}]})"),
              "results[0].snippet");
}

} // namespace
