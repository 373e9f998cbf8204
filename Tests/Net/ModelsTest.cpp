/*
 * Checks how the model records and the requests and replies around them are read from JSON and
 * written back. Replies come from fixtures or from short inline JSON, pass through RecordCoder,
 * and are compared field by field, as whole records or as JSON objects. Failure tests expect the
 * exact path of the field that could not be read. The patch tests go the other way and check which
 * keys a request contains, since a key left out and a key sent as null mean different things.
 */
#include "Fixture.h"
#include "Net/DTO/ApplyOptimalRequest.h"
#include "Net/DTO/ApplyRecipeRequest.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LoRAAdapterListResponse.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/OptimalCandidatesDTO.h"
#include "Net/DTO/PrefillHelperCandidatesDTO.h"
#include "Net/DTO/PrefillLendingDTO.h"
#include "Net/DTO/SettingsApplyResultDTO.h"

#include <gtest/gtest.h>

namespace {

// The fields a model needs besides its id, as a fragment without braces or a trailing comma, so it
// can be pasted into a larger object.
const char* const kModelCore = R"("loaded":false,"is_loading":false,"estimated_size":0)";

// Builds two models: "a" is minimal and "b" gets `extra` after its core fields. `extra` must
// therefore be empty or start with a comma, and faults placed in it show up under models[1]. The
// leading QByteArray is needed because two char pointers cannot be joined with +.
QByteArray modelList(const char* extra)
{
    return QByteArray(R"({"models":[{"id":"a",)") + kModelCore + "},{\"id\":\"b\"," + kModelCore + extra + "}]}";
}

TEST(ModelsTest, DecodesAThreeModelList)
{
    const auto list = RecordCoder::decode<ListModelsResponse>(readFixture("models.json"));
    ASSERT_EQ(list.models.size(), 3);
    const ModelDTO& qwen = list.models[0];
    // Larger than 4294967295, so a size squeezed into 32 bits would fail here.
    EXPECT_EQ(qwen.estimatedSize, 4831838208);
    EXPECT_EQ(qwen.anePrefillMlpFractions, (QList<double>{0.25, 0.5}));
    EXPECT_EQ(qwen.prefillHelper->lastPrompt->seconds, 2.5);
    // The keys inside the template arguments belong to the template and are looked up as sent,
    // unlike the record's own fields, which have C++ names.
    EXPECT_EQ(qwen.settings->chatTemplateKwargs->value("enable_thinking"), AnyCodable(true));
    EXPECT_EQ(qwen.settings->forcedCtKwargs, QStringList{"enable_thinking"});
    const ModelDTO& gguf = list.models[1];
    EXPECT_TRUE(gguf.isLoading);
    ASSERT_EQ(gguf.externalEngines->size(), 2);
    EXPECT_EQ(gguf.externalEngines->at(1).draftRepo, "org/draft");
    EXPECT_FALSE(gguf.externalEngines->at(0).reason.has_value());
    EXPECT_EQ(list.models[2].isVirtual, true); // the server's "virtual"
    EXPECT_FALSE(list.models[2].settings.has_value());
}

TEST(ModelsTest, EncodesBackToTheSameObjectAndComparesDeeply)
{
    const auto list = RecordCoder::decode<ListModelsResponse>(readFixture("models.json"));
    // Compared as JSON objects, so the order of keys and the white space of the fixture do not
    // matter, but a lost or added key does.
    EXPECT_EQ(RecordCoder::encodeValue(list).toObject(), fixtureObject("models.json"));
    auto changed = list.models;
    EXPECT_EQ(changed, list.models);
    // Changes one value deep inside the copy. The comparison has to reach into the optional
    // settings to notice it, and the original list must stay as it was.
    changed[0].settings->maxTokens = 4096;
    EXPECT_NE(changed, list.models);
}

TEST(ModelsTest, MinimalModelsAndEmptySettings)
{
    // Model "b" has empty settings and "a" has none. The first reads as a present record with
    // nothing set, the second as absent, and the two are unequal; a null display name reads as
    // absent.
    const auto list = RecordCoder::decode<ListModelsResponse>(modelList(R"(,"settings":{},"display_name":null)"));
    EXPECT_EQ(list.models[0].estimatedSize, 0);
    EXPECT_FALSE(list.models[0].displayName.has_value());
    EXPECT_FALSE(list.models[0].settings.has_value());
    EXPECT_EQ(list.models[1].settings, ModelSettingsDTO{});
    EXPECT_NE(list.models[0].settings, list.models[1].settings);
    EXPECT_TRUE(RecordCoder::decode<ListModelsResponse>(QByteArray(R"({"models":[]})")).models.isEmpty());
}

// `path` is where decoding is expected to fail, written with JSON key names and zero-based list
// positions.
struct FailureCase {
    const char* name;
    QByteArray json;
    const char* path;
};

class ModelListFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ModelListFailureTest, FailsTheWholeListAtThePath)
{
    // One faulty model is enough to fail the reply: where modelList() builds the JSON, model "a"
    // is valid and the error still comes from models[1].
    EXPECT_EQ(decodingFailurePath<ListModelsResponse>(GetParam().json), QString::fromLatin1(GetParam().path));
}

// Covers a missing list, a null list, a missing key, a wrong type, a fractional value for a whole
// number, and faults nested in lists and records. A string such as "4096" is not converted to a
// number.
INSTANTIATE_TEST_SUITE_P(Replies, ModelListFailureTest, testing::Values(
    FailureCase{"NoModels", "{}", "models"},
    FailureCase{"NullModels", R"({"models":null})", "models"},
    FailureCase{"MissingId", R"({"models":[{"loaded":true,"is_loading":false,"estimated_size":1}]})", "models[0].id"},
    FailureCase{"StringForBoolean", modelList(R"(,"pinned":"yes")"), "models[1].pinned"},
    FailureCase{"SettingWrongType", modelList(R"(,"settings":{"max_tokens":"4096"})"), "models[1].settings.max_tokens"},
    FailureCase{"FractionalSetting", modelList(R"(,"settings":{"top_k":2.5})"), "models[1].settings.top_k"},
    FailureCase{"EngineWithoutCompatible", modelList(R"(,"external_engines":[{"id":"x","label":"X"}])"),
                "models[1].external_engines[0].compatible"},
    FailureCase{"HelperLastPromptWithoutSeconds", modelList(R"(,"prefill_helper":{"state":"ready","last_prompt":{"tokens":1}})"),
                "models[1].prefill_helper.last_prompt.seconds"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(ModelSettingsTest, NullsReadAsAbsentAndTemplateKeysStayAsSent)
{
    const auto settings = RecordCoder::decode<ModelSettingsDTO>(readFixture("model-settings-nulls.json"));
    EXPECT_FALSE(settings.modelAlias.has_value());
    EXPECT_FALSE(settings.temperature.has_value());
    EXPECT_FALSE(settings.enableThinking.has_value());
    EXPECT_EQ(settings.topK, 20);
    EXPECT_EQ(settings.specprefillKeepPct, 0.2);
    // A null in a typed field reads as absent, but a null inside the template arguments is a
    // value: its key stays in the map and is written back as null.
    const AnyCodable::Map expected{{"enable_thinking", nullptr}, {"max_thoughts", 3}};
    EXPECT_EQ(settings.chatTemplateKwargs, expected);
    EXPECT_EQ(RecordCoder::encodeValue(settings).toObject()["chat_template_kwargs"].toObject(),
              (QJsonObject{{"enable_thinking", QJsonValue::Null}, {"max_thoughts", 3}}));
}

TEST(ModelSettingsPatchTest, PlainAndThreeStateFields)
{
    ModelSettingsPatch favourite;
    favourite.isFavorite = true;
    EXPECT_EQ(RecordCoder::encode(favourite), R"({"is_favorite":true})");

    // Walks one field through its three states: untouched sends no key, an empty string is a real
    // value and is sent as "", and null() sends null.
    ModelSettingsPatch alias;
    EXPECT_EQ(RecordCoder::encode(alias), "{}");
    alias.modelAlias = QString("");
    EXPECT_EQ(RecordCoder::encode(alias), R"({"model_alias":""})");
    alias.modelAlias = PatchField<QString>::null();
    EXPECT_EQ(RecordCoder::encode(alias), R"({"model_alias":null})");

    ModelSettingsPatch cleared;
    cleared.modelAlias = PatchField<QString>::null();
    cleared.modelTypeOverride = PatchField<QString>::null();
    cleared.enableThinking = PatchField<bool>::null();
    cleared.prefillHelperNodeId = PatchField<QString>::null();
    cleared.prefillHelperLayers = PatchField<qint64>::null();
    cleared.externalEngine = PatchField<QString>::null();
    cleared.embeddingAudioMaxSeconds = PatchField<double>::null();
    cleared.mtpAdaptiveMaxDepth = PatchField<qint64>::null();
    cleared.mtpFixedDepth = PatchField<qint64>::null();
    const QJsonObject json = RecordCoder::encodeValue(cleared).toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and not in the order of
    // the assignments above. A new field that is cleared above needs its key at the sorted place.
    EXPECT_EQ(json.keys(), (QStringList{"embedding_audio_max_seconds", "enable_thinking", "external_engine",
                                        "model_alias", "model_type_override", "mtp_adaptive_max_depth",
                                        "mtp_fixed_depth", "prefill_helper_layers", "prefill_helper_node_id"}));
    for (const QJsonValue& value : json)
        EXPECT_TRUE(value.isNull());
    // Cleared fields must not compare equal to untouched ones, or a patch that clears settings
    // would look like an empty one.
    EXPECT_NE(cleared, ModelSettingsPatch{});
}

TEST(ModelSettingsPatchTest, CarriesTemplateKeywordsUnconverted)
{
    ModelSettingsPatch patch;
    // The camel-case key is deliberate input: field names become snake case on the wire, but
    // "reasoningEffort" must come out unchanged.
    patch.chatTemplateKwargs = AnyCodable::Map{{"enable_thinking", false}, {"reasoningEffort", "low"}};
    patch.forcedCtKwargs = QStringList{"enable_thinking"};
    EXPECT_EQ(RecordCoder::encodeValue(patch).toObject(),
              (QJsonObject{{"chat_template_kwargs", QJsonObject{{"enable_thinking", false}, {"reasoningEffort", "low"}}},
                           {"forced_ct_kwargs", QJsonArray{"enable_thinking"}}}));
}

TEST(ModelAuxiliaryTest, RequestsAndReplies)
{
    EXPECT_EQ(RecordCoder::encode(ApplyOptimalRequest{.benchmarkId = "abc"}), R"({"benchmark_id":"abc"})");
    EXPECT_EQ(RecordCoder::encode(ApplyRecipeRequest{.recipe = "abc"}), R"({"recipe":"abc"})");

    // An empty reply is valid here and equals a default record, because none of its fields is
    // required.
    EXPECT_EQ(RecordCoder::decode<SettingsApplyResultDTO>(QByteArray("{}")), SettingsApplyResultDTO{});
    const auto applied = RecordCoder::decode<SettingsApplyResultDTO>(QByteArray(
        R"({"changed":false,"applied":{"max_context_window":8192},"skipped":[{"feature":"mtp","reason":"no head"}]})"));
    EXPECT_EQ(applied.changed, false);
    EXPECT_EQ(applied.applied->keys(), QStringList{"max_context_window"});
    EXPECT_EQ(applied.skipped->at(0).reason, "no head");

    // Both lists are required even when nothing was found, so leaving out by_pp fails while two
    // empty lists decode.
    EXPECT_EQ(decodingFailurePath<OptimalCandidatesDTO>(R"({"found":false,"by_tg":[]})"), "by_pp");
    EXPECT_TRUE(RecordCoder::decode<OptimalCandidatesDTO>(QByteArray(R"({"found":false,"by_pp":[],"by_tg":[]})"))
                    .byPp.isEmpty());
    EXPECT_EQ(decodingFailurePath<LoRAAdapterListResponse>(
                  R"({"adapters":[{"id":"a","path":"/p","targets":["q_proj"]}]})"),
              "adapters[0].rank");
    EXPECT_EQ(decodingFailurePath<GenerationConfigDTO>(R"({"top_k":40.5})"), "top_k");
    // A whole number is accepted for a floating-point field; the reverse, 40.5 for top_k, fails
    // above.
    EXPECT_EQ(RecordCoder::decode<GenerationConfigDTO>(QByteArray(R"({"temperature":1})")).temperature, 1.0);
}

TEST(PrefillHelperTest, StatusCandidatesAndLending)
{
    const auto ready = RecordCoder::decode<PrefillHelperStatusDTO>(QByteArray(R"({"state":"ready"})"));
    // Setting just the state and comparing whole records proves that the other fields stay absent.
    PrefillHelperStatusDTO onlyState;
    onlyState.state = "ready";
    EXPECT_EQ(ready, onlyState);
    const auto needsFiles = RecordCoder::decode<PrefillHelperStatusDTO>(QByteArray(
        R"({"state":"needs_files","bytes":5000000000,"prompt":"make_room","delete":[{"name":"old","bytes":3000000000}]})"));
    EXPECT_EQ(needsFiles.bytes, 5000000000);
    // The key "delete" is a C++ keyword, so the member has another name; the encoding below must
    // still write "delete".
    EXPECT_EQ(needsFiles.deleteCopies->at(0).bytes, 3000000000);
    EXPECT_EQ(RecordCoder::encodeValue(needsFiles).toObject()["delete"].toArray().size(), 1);

    const auto none = RecordCoder::decode<PrefillHelperCandidatesDTO>(QByteArray(R"({"version":"1","devices":[]})"));
    EXPECT_TRUE(none.devices.isEmpty());
    EXPECT_EQ(decodingFailurePath<PrefillHelperCandidatesDTO>(R"({"version":"1","devices":[{"node_id":"n","name":"x"}]})"),
              "devices[0].online");
    // The host is read even when lending is inactive, and `active` is the field that may not be
    // missing.
    EXPECT_EQ(RecordCoder::decode<PrefillLendingDTO>(QByteArray(R"({"active":false,"host":"x"})")).host, "x");
    EXPECT_EQ(decodingFailurePath<PrefillLendingDTO>("{}"), "active");
}

} // namespace
