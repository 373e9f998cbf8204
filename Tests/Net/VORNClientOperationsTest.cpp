// Every operation of the client against the development server: what arrived
// there (the request log, the files) and what came back.
#include "ClientHarness.h"

#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/ApplyProfileResponse.h"
#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateProfileRequest.h"
#include "Net/DTO/CreateProfileResponse.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/DTO/CreateTemplateRequest.h"
#include "Net/DTO/CreateTemplateResponse.h"
#include "Net/DTO/DeleteResponse.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LoRAAdapterListResponse.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/OptimalCandidatesDTO.h"
#include "Net/DTO/PrefillHelperCandidatesDTO.h"
#include "Net/DTO/PrefillHelperStatusDTO.h"
#include "Net/DTO/PrefillLendingDTO.h"
#include "Net/DTO/PresetBundleDTO.h"
#include "Net/DTO/ProfileListResponse.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/TemplateListResponse.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/UpdateProfileRequest.h"
#include "Net/DTO/UpdateProfileResponse.h"
#include "Net/DTO/UpdateTemplateRequest.h"
#include "Net/DTO/UpdateTemplateResponse.h"
#include "Net/DTO/UsageHistoryDTO.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"
#include "Net/VORNClientError.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kModel = QStringLiteral("org/llama-mini");

// Gives for example "POST /admin/api/stats/clear". The query is not part of it, so tests that care
// about the query read it from the request itself.
QString lastLine(ClientHarness& harness)
{
    const QJsonObject request = harness.lastSent();
    return request.value("method").toString() + QLatin1Char(' ') + request.value("path").toString();
}

// Parsed, so a comparison does not depend on the order of the keys. Tests that care about the
// exact bytes compare the raw body instead.
QJsonObject lastBody(ClientHarness& harness)
{
    return jsonOf(harness.lastSent().value("body").toString());
}

// The result points into the list, or is null when the id is absent. A caller that passes a
// temporary list may use the pointer only within the same expression.
const ModelDTO* findModel(const ListModelsResponse& list, const QString& id)
{
    for (const ModelDTO& model : list.models)
        if (model.id == id)
            return &model;
    return nullptr;
}

} // namespace

class VORNClientOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model has to exist before the first listing. Its 4096 comes back in later checks as
        // the context length, and the folder is kept so that tests can add files to it.
        folder = harness.addModel(kModel, R"({"model_type": "llama", "max_position_embeddings": 4096})");
        runTask(harness.client.listModels()); // logs in once, so each call below is one request
    }

    // googletest builds a new fixture for each test, so settings, keys and the request log start
    // afresh every time.
    ClientHarness harness;
    QString folder;
};

TEST_F(VORNClientOperations, ListLoadAndUnloadModels)
{
    // Gives the size estimate a known lower bound of 1000 bytes; the check is "at least", so other
    // files in the folder may count too.
    TestFiles::writeText(folder + "/weights.bin", QByteArray(1000, 'x'));
    const ListModelsResponse list = runTask(harness.client.listModels());
    const ModelDTO* model = findModel(list, kModel);
    ASSERT_TRUE(model);
    EXPECT_GE(model->estimatedSize, 1000);
    EXPECT_FALSE(model->loaded);
    EXPECT_EQ(model->modelContextLength, 4096);

    EXPECT_EQ(runTask(harness.client.loadModel(kModel)).success, true);
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/load");
    // The reply to a load does not have to mean that the model is ready, so the list is asked
    // again until it says so, for at most 5 s.
    EXPECT_TRUE(waitUntil([&] { return findModel(runTask(harness.client.listModels()), kModel)->loaded; }, 5s));

    EXPECT_EQ(runTask(harness.client.unloadModel(kModel)).status, "unloaded");
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/unload");
    EXPECT_FALSE(findModel(runTask(harness.client.listModels()), kModel)->loaded);

    // The user's text is the status followed by the server's body as it came.
    EXPECT_EQ(vornDescription(failureOf(harness.client.loadModel("org/missing"))),
              "HTTP 404: {\"detail\": \"Model not found: org/missing\"}");
}

TEST_F(VORNClientOperations, ModelSettingsMergeAndApply)
{
    // Fields left unset are not sent: three are set here and the body below has exactly three
    // keys.
    ModelSettingsPatch patch;
    patch.temperature = 0.25;
    patch.isFavorite = true;
    patch.modelAlias = PatchField<QString>(QStringLiteral("mini"));
    runTask(harness.client.updateModelSettings(kModel, patch));
    EXPECT_EQ(lastLine(harness), "PUT /admin/api/models/org/llama-mini/settings");
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"temperature", 0.25}, {"is_favorite", true}, {"model_alias", "mini"}}));

    // A patch field has three states: unset is left out, a value is sent, and null is sent as null
    // to delete the stored value.
    ModelSettingsPatch clear;
    clear.modelAlias = PatchField<QString>::null();
    runTask(harness.client.updateModelSettings(kModel, clear));
    // The raw text shows that the key is present with null and that no unset field came along.
    EXPECT_EQ(harness.lastSent().value("body").toString(), "{\"model_alias\":null}");

    // This overload sends the keys as given, so customKey keeps its spelling, while the patch
    // above turns isFavorite into is_favorite.
    runTask(harness.client.updateModelSettings(kModel, QMap<QString, AnyCodable>{{"customKey", AnyCodable(7)}}));
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"customKey", 7}}));
    // An empty map still makes a request, with an empty object as its body.
    runTask(harness.client.updateModelSettings(kModel, QMap<QString, AnyCodable>{}));
    EXPECT_EQ(harness.lastSent().value("body").toString(), "{}");

    // Copied, because the list is a temporary and is gone after this statement.
    const ModelDTO stored = *findModel(runTask(harness.client.listModels()), kModel);
    EXPECT_EQ(stored.isFavorite, true);
    ASSERT_TRUE(stored.settings);
    // Set by the first patch and untouched by the three requests after it, which shows that the
    // server merges and does not replace.
    EXPECT_EQ(stored.settings->temperature, 0.25);
    EXPECT_FALSE(stored.settings->modelAlias) << "null deleted it";

    const OptimalCandidatesDTO optimal = runTask(harness.client.listOptimalCandidates(kModel));
    EXPECT_EQ(lastLine(harness), "GET /admin/api/models/org/llama-mini/settings/optimal");
    // Stops the test here when there is no candidate, because first() must not be called on an
    // empty list.
    ASSERT_FALSE(optimal.byPp.isEmpty());
    const SettingsApplyResultDTO applied =
        runTask(harness.client.applyOptimalCandidate(kModel, optimal.byPp.first().benchmarkId));
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/settings/optimal");
    // The id goes back exactly as the list gave it.
    EXPECT_EQ(harness.lastSent().value("body").toString(), "{\"benchmark_id\":\"" + optimal.byPp.first().benchmarkId + "\"}");
    ASSERT_TRUE(applied.settings);
    EXPECT_EQ(applied.settings->maxContextWindow, 32768);

    const SettingsApplyResultDTO recipe = runTask(harness.client.applyRecipe(kModel, "precise"));
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"recipe", "precise"}}));
    // The recipe's 0.2 replaces the 0.25 that the patch stored.
    EXPECT_EQ(recipe.settings->temperature, 0.2);

    const SettingsApplyResultDTO reset = runTask(harness.client.resetModelSettings(kModel));
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/settings/reset");
    // The temperature was 0.2 until here, so an empty value shows that the reset removed it.
    EXPECT_FALSE(reset.settings->temperature);
    EXPECT_EQ(reset.settings->isFavorite, true) << "a favourite survives a reset";
}

TEST_F(VORNClientOperations, ModelFilesGenerationConfigAdaptersAndSidecar)
{
    TestFiles::writeText(folder + "/generation_config.json", R"({"temperature": 0.6, "top_k": 20})");
    TestFiles::writeText(folder + "/adapter-a/adapter_config.json", R"({"r": 16, "target_modules": ["q_proj", "v_proj"]})");

    const GenerationConfigDTO generation = runTask(harness.client.getGenerationConfig(kModel));
    EXPECT_EQ(lastLine(harness), "GET /admin/api/models/org/llama-mini/generation_config");
    EXPECT_EQ(generation.temperature, 0.6);
    EXPECT_EQ(generation.topK, 20);
    // The generation file names no context window; 4096 is the max_position_embeddings that SetUp
    // gave the model.
    EXPECT_EQ(generation.maxContextWindow, 4096);

    const LoRAAdapterListResponse adapters = runTask(harness.client.listLoRAAdapters(kModel));
    EXPECT_EQ(lastLine(harness), "GET /admin/api/models/org/llama-mini/lora-adapters");
    ASSERT_EQ(adapters.adapters.size(), 1);
    // The reply calls the adapter's "r" its rank, and its "target_modules" the targets.
    EXPECT_EQ(adapters.adapters.first().rank, 16);
    EXPECT_EQ(adapters.adapters.first().targets, (QStringList{"q_proj", "v_proj"}));

    // Has to come before the file is written: without a sidecar in the folder the import is an
    // error and not an empty success.
    EXPECT_TRUE(failureOf(harness.client.importPellixSidecar(kModel)));
    TestFiles::writeText(folder + "/pellix.json", R"({"top_p": 0.5})");
    EXPECT_EQ(runTask(harness.client.importPellixSidecar(kModel)).success, true);
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/import-pellix");
    // The import writes into the model's settings, so the value shows up in the ordinary model
    // list.
    EXPECT_EQ(findModel(runTask(harness.client.listModels()), kModel)->settings->topP, 0.5);
}

TEST_F(VORNClientOperations, ProfilesAndTemplatesRoundTrip)
{
    // The space and the '/' both need escaping in a URL. A bare '/' would split the name into two
    // path segments, and the calls below that address the profile by name would miss it.
    const QString name = QStringLiteral("fast a/b");
    CreateProfileRequest create;
    create.name = name;
    create.displayName = QStringLiteral("Fast");
    create.settings = AnyCodable::Map{{"top_k", 5}};
    const CreateProfileResponse created = runTask(harness.client.createModelProfile(kModel, create));
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/profiles");
    // The flag was not set above, yet it is sent as false; a missing key would not compare equal
    // to false.
    EXPECT_EQ(lastBody(harness).value("also_save_as_template"), false);
    EXPECT_EQ(created.profile.name, name);

    const ProfileListResponse listed = runTask(harness.client.listModelProfiles(kModel));
    ASSERT_EQ(listed.profiles.size(), 1);
    EXPECT_EQ(listed.profiles.first().name, name) << "a name with '/' stays one name";

    // Only the display name is set. The profile keeps its name, so the calls below still find it.
    UpdateProfileRequest update;
    update.displayName = QStringLiteral("Faster");
    EXPECT_EQ(runTask(harness.client.updateModelProfile(kModel, name, update)).profile.displayName, "Faster");
    EXPECT_EQ(harness.lastSent().value("method").toString(), "PUT");

    const ApplyProfileResponse applied = runTask(harness.client.applyProfileToModel(kModel, name));
    EXPECT_EQ(applied.modelId, kModel);
    // The reply carries the settings that the profile brought, here the top_k of 5 from its
    // creation.
    EXPECT_EQ(applied.settings.value("top_k"), AnyCodable(5));

    EXPECT_TRUE(runTask(harness.client.deleteModelProfile(kModel, name)).deleted);
    EXPECT_EQ(harness.lastSent().value("method").toString(), "DELETE");
    EXPECT_TRUE(runTask(harness.client.listModelProfiles(kModel)).profiles.isEmpty());

    // Templates belong to no model: their paths carry no model id until one is applied to a model.
    CreateTemplateRequest templ;
    templ.name = QStringLiteral("my template");
    templ.displayName = QStringLiteral("Mine");
    templ.settings = AnyCodable::Map{{"temperature", 0.1}};
    EXPECT_EQ(runTask(harness.client.createProfileTemplate(templ)).template_.name, "my template");
    EXPECT_EQ(lastLine(harness), "POST /admin/api/profile-templates");
    UpdateTemplateRequest renameTemplate;
    // The new name takes over at once, so the calls after the update address the template as
    // "renamed".
    renameTemplate.newName = QStringLiteral("renamed");
    EXPECT_EQ(runTask(harness.client.updateProfileTemplate("my template", renameTemplate)).template_.name, "renamed");
    // The log shows the path decoded: a URL cannot carry the space as it is.
    EXPECT_EQ(lastLine(harness), "PUT /admin/api/profile-templates/my template");
    EXPECT_EQ(runTask(harness.client.applyTemplateToModel(kModel, "renamed")).settings.value("temperature"),
              AnyCodable(0.1));
    EXPECT_EQ(lastLine(harness), "POST /admin/api/models/org/llama-mini/profile-templates/renamed/apply");

    bool listedRenamed = false;
    // The list may hold other templates too, so the test looks for the name and does not count
    // entries.
    for (const ProfileDTO& entry : runTask(harness.client.listProfileTemplates()).templates)
        listedRenamed = listedRenamed || entry.name == "renamed";
    EXPECT_TRUE(listedRenamed);
    EXPECT_TRUE(runTask(harness.client.deleteProfileTemplate("renamed")).deleted);
    // Deleting a template that is already gone is not an error: the call succeeds and the reply
    // says that nothing was deleted.
    EXPECT_FALSE(runTask(harness.client.deleteProfileTemplate("renamed")).deleted);

    const PresetBundleDTO bundle = runTask(harness.client.refreshPresetBundle());
    EXPECT_EQ(lastLine(harness), "POST /admin/api/presets/refresh");
    EXPECT_FALSE(bundle.presets.isEmpty());
}

TEST_F(VORNClientOperations, GlobalSettingsPatchIsMergedIntoTheFile)
{
    const GlobalSettingsDTO before = runTask(harness.client.getGlobalSettings());
    EXPECT_TRUE(before.auth->apiKeySet);
    // The defaults describe a server without a key, while the settings in force report the
    // harness's key as set.
    const GlobalSettingsDTO defaults = runTask(harness.client.getGlobalSettingsDefaults());
    EXPECT_EQ(lastLine(harness), "GET /admin/api/global-settings/defaults");
    EXPECT_FALSE(defaults.auth->apiKeySet);

    // Three kinds of field at once: a plain number, a list and a number that may also be null.
    // Each has to reach the body under its own flat name.
    GlobalSettingsPatch patch;
    patch.samplingTemperature = 0.3;
    patch.modelDirs = QStringList{harness.file("more-models")};
    patch.idleTimeoutSeconds = PatchOptionalInt(600);
    const UpdateGlobalSettingsResponse reply = runTask(harness.client.updateGlobalSettings(patch));
    EXPECT_TRUE(reply.success);
    EXPECT_EQ(lastLine(harness), "POST /admin/api/global-settings");
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"sampling_temperature", 0.3},
                                              {"model_dirs", QJsonArray{harness.file("more-models")}},
                                              {"idle_timeout_seconds", 600}}));

    const QJsonObject file = TestFiles::readJsonObject(harness.server->settingsPath());
    EXPECT_EQ(file.value("auth").toObject().value("api_key").toString(), ClientHarness::kKey) << "other keys kept";
    // The request's flat sampling_temperature ends up in the file as temperature inside the
    // "sampling" section.
    EXPECT_EQ(file.value("sampling").toObject().value("temperature").toDouble(), 0.3);

    const GlobalSettingsDTO after = runTask(harness.client.getGlobalSettings());
    EXPECT_EQ(after.sampling->temperature, 0.3);
    EXPECT_EQ(after.idleTimeout->idleTimeoutSeconds, 600);
    EXPECT_FALSE(QJsonDocument::fromJson(harness.sent().last().toObject().value("body").toString().toUtf8())
                     .toJson()
                     .contains(ClientHarness::kKey.toUtf8()));

    GlobalSettingsPatch clear;
    // Null differs from leaving the field unset: unset would keep the 600 stored above, null
    // removes it.
    clear.idleTimeoutSeconds = PatchOptionalInt::null();
    runTask(harness.client.updateGlobalSettings(clear));
    EXPECT_EQ(harness.lastSent().value("body").toString(), "{\"idle_timeout_seconds\":null}");
    // The idle time-out section is still in the reply; only the value inside it is empty.
    EXPECT_FALSE(runTask(harness.client.getGlobalSettings()).idleTimeout->idleTimeoutSeconds);
}

TEST_F(VORNClientOperations, KeysAreSetUpRevealedAndSubKeysManaged)
{
    // The lambda lets the caught error be a const value. If the call succeeds, it returns another
    // error, whose text then fails the comparison below; an exception of another type fails the
    // test by itself.
    const VORNClientError mismatch = [&] {
        try {
            runTask(harness.client.setupApiKey("new-key-1", "new-key-2"));
        } catch (const VORNClientError& error) {
            return error;
        }
        return VORNClientError::invalidResponse();
    }();
    // The refusal comes from the server, so the client sends both keys without comparing them
    // itself.
    EXPECT_EQ(mismatch.description(), "HTTP 400: {\"detail\": \"The API keys do not match\"}");

    EXPECT_EQ(runTask(harness.client.setupApiKey("new-key-1", "new-key-1")).success, true);
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"api_key", "new-key-1"}, {"api_key_confirm", "new-key-1"}}));
    // Read from the settings file, so the key is known to be stored and not merely acknowledged.
    EXPECT_EQ(TestFiles::readJsonObject(harness.server->settingsPath()).value("auth").toObject().value("api_key"), "new-key-1");
    EXPECT_EQ(runTask(harness.client.revealApiKey()), "new-key-1");
    EXPECT_EQ(lastLine(harness), "POST /admin/api/auth/api-key");

    const CreateSubKeyResponse created = runTask(harness.client.createSubKey("sub-key-1", "laptop"));
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"key", "sub-key-1"}, {"name", "laptop"}}));
    ASSERT_TRUE(created.subKey);
    EXPECT_EQ(created.subKey->name, "laptop");
    // Exactly one, because the harness starts without sub keys and the fixture is new for this
    // test.
    EXPECT_EQ(runTask(harness.client.getGlobalSettings()).auth->subKeys->size(), 1);

    runTask(harness.client.deleteSubKey("sub-key-1"));
    EXPECT_EQ(lastLine(harness), "DELETE /admin/api/sub-keys");
    EXPECT_EQ(lastBody(harness), (QJsonObject{{"key", "sub-key-1"}}));
    // The key to delete travels in the body. Neither the path nor the query of the URL carries it.
    EXPECT_TRUE(harness.lastSent().value("query").toArray().isEmpty());
    EXPECT_TRUE(runTask(harness.client.getGlobalSettings()).auth->subKeys->isEmpty());
}

TEST_F(VORNClientOperations, StatisticsGrowWithRequestsAndClear)
{
    const StatsDTO first = runTask(harness.client.getStats("session", ""));
    // An empty model is still sent, as a parameter with no value. The pairs are compared as an
    // array, so their order counts as well.
    EXPECT_EQ(harness.lastSent().value("query").toArray(),
              (QJsonArray{QJsonArray{"scope", "session"}, QJsonArray{"model", ""}}));
    const StatsDTO second = runTask(harness.client.getStats("session", kModel));
    // No completion is recorded between the two reads, so the total has to rise without one.
    EXPECT_GT(second.totalRequests, first.totalRequests);

    EXPECT_EQ(runTask(harness.client.clearStats()).success, true);
    EXPECT_EQ(lastLine(harness), "POST /admin/api/stats/clear");
    // Clearing resets the session's total only: it falls below the earlier reading, while the
    // all-time total on the next line stays above it.
    EXPECT_LT(runTask(harness.client.getStats("session", "")).totalRequests, second.totalRequests);
    EXPECT_GT(runTask(harness.client.getStats("alltime", "")).totalRequests, second.totalRequests);

    // Recorded after the clearing, so the model has at least one request in the range that is
    // asked for next.
    harness.recordCompletion(kModel, 12, 3);
    const UsageHistoryDTO usage = runTask(harness.client.getUsage("7d", kModel));
    EXPECT_EQ(harness.lastSent().value("query").toArray(),
              (QJsonArray{QJsonArray{"range", "7d"}, QJsonArray{"model", kModel}}));
    EXPECT_GT(usage.totals.requests, 0);

    runTask(harness.client.clearAlltimeStats());
    EXPECT_EQ(lastLine(harness), "POST /admin/api/stats/clear-alltime");
    // At most one and not zero, because totals on this server can rise from one read to the next.
    EXPECT_LE(runTask(harness.client.getStats("alltime", "")).totalRequests, 1);
}

TEST_F(VORNClientOperations, LogsAndCaches)
{
    const LogsDTO logs = runTask(harness.client.getLogs(2));
    EXPECT_EQ(logs.logFile, "server.log");
    // Two lines have one line feed between them and none at the end; a log with a single line
    // would have none.
    EXPECT_LE(logs.logs.count('\n'), 1);
    EXPECT_TRUE(logs.logs.contains("vorn.http"));
    EXPECT_TRUE(logs.availableFiles.contains("server.log"));
    // A name that points out of the log folder gets the same 404 as a log that does not exist.
    EXPECT_EQ(vornDescription(failureOf(harness.client.getLogs(2, QStringLiteral("../settings.json")))),
              "HTTP 404: {\"detail\": \"Log file not found: ../settings.json\"}");

    // A tail of megabytes reads back whole, as a short one does.
    QStringList lines;
    // Each line has about 80 characters, so 20000 of them make roughly 1.6 million, well above the
    // million checked below. The number at the end makes every line different, so a lost or
    // swapped line would show.
    for (int line = 0; line < 20000; ++line)
        lines << QStringLiteral("2024-03-01 10:00:00,000 - vorn.http - INFO - \"GET /v1/models\" 200 3ms request %1").arg(line);
    TestFiles::writeText(harness.file(QStringLiteral("logs/large.log")), (lines.join(u'\n') + u'\n').toUtf8());
    const LogsDTO large = runTask(harness.client.getLogs(20000, QStringLiteral("large.log")));
    EXPECT_GT(large.logs.size(), 1000000);
    // The file ends with a line feed and the reply does not, so the lines are joined here without
    // a last one.
    EXPECT_EQ(large.logs, lines.join(u'\n'));
    // The line feed at the end of the file does not count as the start of another, empty line.
    EXPECT_EQ(large.totalLines, 20000);

    harness.recordCompletion(QStringLiteral("m"), 10, 2);  // the server writes a cache block
    harness.recordCompletion(QStringLiteral("m"), 10, 2);
    // Two completions, two blocks: identical requests do not share one.
    EXPECT_EQ(runTask(harness.client.clearSsdCache()).totalDeleted, 2);
    // Checks the folder itself, so the count in the reply is not taken on trust.
    EXPECT_TRUE(QDir(harness.file("cache")).isEmpty());
    EXPECT_EQ(runTask(harness.client.clearHotCache()).status, "ok");
    EXPECT_EQ(lastLine(harness), "POST /admin/api/hot-cache/clear");
}

TEST_F(VORNClientOperations, PrefillHelperAndLending)
{
    EXPECT_TRUE(runTask(harness.client.prefillHelperCandidates(kModel)).devices.isEmpty());
    EXPECT_EQ(lastLine(harness), "GET /admin/api/prefill-helper/candidates");
    // The model id goes into the query here, while the status and action calls below put it into
    // the path.
    EXPECT_EQ(harness.lastSent().value("query").toArray(), (QJsonArray{QJsonArray{"model_id", kModel}}));

    EXPECT_EQ(runTask(harness.client.prefillHelperStatus(kModel)).state, "idle");
    EXPECT_EQ(lastLine(harness), "GET /admin/api/prefill-helper/models/org/llama-mini");
    // The action's name becomes the last segment of the path, after the model id.
    EXPECT_EQ(runTask(harness.client.prefillHelperAction(kModel, "check")).state, "ready");
    EXPECT_EQ(lastLine(harness), "POST /admin/api/prefill-helper/models/org/llama-mini/check");
    // Asked again so that the state is known to be kept by the server and not just echoed in the
    // action's reply.
    EXPECT_EQ(runTask(harness.client.prefillHelperStatus(kModel)).state, "ready");

    EXPECT_FALSE(runTask(harness.client.getPrefillLending()).active);
    EXPECT_EQ(lastLine(harness), "GET /admin/api/prefill-helper/lending");
    // Stopping when nothing is lent is no error and leaves the state inactive.
    EXPECT_FALSE(runTask(harness.client.stopPrefillLending()).active);
    EXPECT_EQ(lastLine(harness), "POST /admin/api/prefill-helper/lending/stop");
}

TEST_F(VORNClientOperations, WebSearchTest)
{
    WebSearchTestRequest request;
    request.provider = QStringLiteral("duckduckgo");
    request.maxResults = 2;
    const WebSearchTestResponse found = runTask(harness.client.testWebSearch(request));
    EXPECT_EQ(lastLine(harness), "POST /admin/api/web-search/test");
    EXPECT_EQ(lastBody(harness).value("max_results"), 2);
    EXPECT_TRUE(found.ok);
    // Two is the maximum that the request asked for.
    EXPECT_EQ(found.results->size(), 2);

    request.provider = QStringLiteral("brave");
    // A refused search is still a successful call: the task does not throw, and the reason comes
    // in the reply's error. This provider needs a key, and the request has none.
    const WebSearchTestResponse refused = runTask(harness.client.testWebSearch(request));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error->message, "Brave Search needs an API key");
}
