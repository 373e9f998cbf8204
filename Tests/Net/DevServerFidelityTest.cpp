// The development server against the records the client decodes: what a patch
// may store, what the statistics and usage show, what a cache clear removes,
// and how it copes with bad requests and bad folders.
#include "ClientHarness.h"

#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateProfileRequest.h"
#include "Net/DTO/CreateProfileResponse.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/UsageHistoryDTO.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"
#include "Net/VORNClientError.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace {

// A server without a key, so raw requests reach the admin paths too.
DevServer::Options openServer()
{
    DevServer::Options options;
    // Set to an empty text and not left unset, because the harness gives an unset key its own
    // default.
    options.apiKey = QString();
    return options;
}

// One server serves all tests of a suite, so settings, models and counters carry over from test to
// test. Tests therefore compare with a value read before, use lower bounds, or put a setting back
// at the end. GlobalPatchTypes and Recipes are suites of their own, so SetUpTestSuite runs for
// each of them and starts a new server.
class DevServerFidelity : public testing::Test {
protected:
    static void SetUpTestSuite() { s_admin = new ClientHarness(QString(), openServer()); }
    static void TearDownTestSuite() { delete s_admin; }
    static ClientHarness& admin() { return *s_admin; }
    static inline ClientHarness* s_admin = nullptr;
};

// --- The global-settings patch stores only values of the record's types.

struct BadPatch {
    const char* name;
    const char* body;
    const char* message;
};

// The base is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class GlobalPatchTypes : public DevServerFidelity, public testing::WithParamInterface<BadPatch> {};

TEST_P(GlobalPatchTypes, RefusedWithAPlainMessageAndNothingStored)
{
    // The settings file is compared byte for byte, which also catches a patch that was stored in
    // part before it was refused. In the row OneBadAmongGood, port 9000 is fine by itself, yet it
    // must not reach the file either.
    const QByteArray before = TestFiles::readText(admin().server->settingsPath());
    const SyncReply reply = admin().call("POST", QStringLiteral("/admin/api/global-settings"), GetParam().body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json().value("detail").toString(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(TestFiles::readText(admin().server->settingsPath()), before);
    // The request succeeds only if the client can still decode the settings after the refusal.
    EXPECT_NO_THROW(runTask(admin().client.getGlobalSettings()));
}

INSTANTIATE_TEST_SUITE_P(Values, GlobalPatchTypes, testing::Values(
    BadPatch{"NumberAsText", R"({"sampling_temperature": "hot"})", "sampling_temperature must be a number"},
    BadPatch{"WholeNumberAsFraction", R"({"max_concurrent_requests": 2.5})",
             "max_concurrent_requests must be a whole number"},
    BadPatch{"FlagAsNumber", R"({"hot_cache_only": 1})", "hot_cache_only must be true or false"},
    BadPatch{"TextAsList", R"({"ssd_cache_dir": ["a"]})", "ssd_cache_dir must be a text"},
    BadPatch{"ListOfNumbers", R"({"server_aliases": [1]})", "server_aliases must be a list of which each item is a text"},
    BadPatch{"UnknownProvider", R"({"web_search_provider": "altavista"})",
             "web_search_provider must be one of ddgs, ddgs_custom, duckduckgo, brave, searxng"},
    BadPatch{"UnknownPrefillPriority", R"({"prefill_priority": "balanced"})", "prefill_priority must be one of speed, context"},
    BadPatch{"OneBadAmongGood", R"({"port": 9000, "concurrent_priority": "fair"})",
             "concurrent_priority must be one of prefill, decode, balanced"}),
    [](const testing::TestParamInfo<BadPatch>& info) { return info.param.name; });

struct Vocabulary {
    const char* key;
    QStringList values;
};

TEST_F(DevServerFidelity, EveryValueTheRecordsAllowIsStoredAndReadBack)
{
    // The values are posted in this order and each replaces the one before, so the last of a list
    // is what stays stored. The checks at the end rely on that: searxng, context and balanced are
    // the last entries of their lists.
    const QList<Vocabulary> vocabularies{
        {"web_search_provider", {"ddgs", "ddgs_custom", "duckduckgo", "brave", "searxng"}},
        {"prefill_priority", {"speed", "context"}},
        {"concurrent_priority", {"prefill", "decode", "balanced"}},
        {"memory_guard_tier", {"safe", "balanced", "aggressive", "custom"}},
        {"sse_keepalive_mode", {"chunk", "comment", "off"}},
    };
    for (const Vocabulary& vocabulary : vocabularies) {
        for (const QString& value : vocabulary.values) {
            // One key per patch, so a refusal points at a single value.
            const QJsonObject patch{{QString::fromLatin1(vocabulary.key), value}};
            const SyncReply reply = admin().call("POST", QStringLiteral("/admin/api/global-settings"),
                                                 QJsonDocument(patch).toJson());
            EXPECT_EQ(reply.status, 200) << vocabulary.key << " " << value.toStdString() << ": " << reply.body.toStdString();
        }
    }
    const GlobalSettingsDTO settings = runTask(admin().client.getGlobalSettings());
    EXPECT_EQ(settings.integrations->webSearchProvider, QStringLiteral("searxng"));
    EXPECT_EQ(settings.scheduler->prefillPriority, QStringLiteral("context"));
    EXPECT_EQ(settings.scheduler->concurrentPriority, QStringLiteral("balanced"));
}

TEST_F(DevServerFidelity, DefaultsUseTheRecordsVocabulary)
{
    const GlobalSettingsDTO defaults = runTask(admin().client.getGlobalSettingsDefaults());
    // The defaults must not follow the stored settings: ddgs is expected here even after another
    // test on this server has stored searxng.
    EXPECT_EQ(defaults.integrations->webSearchProvider, QStringLiteral("ddgs"));
    // A missing value becomes an empty text, which is not in the list, so it fails the check
    // instead of being dereferenced.
    EXPECT_TRUE(QStringList({"speed", "context"}).contains(defaults.scheduler->prefillPriority.value_or("")));
    EXPECT_TRUE(QStringList({"prefill", "decode", "balanced"}).contains(defaults.scheduler->concurrentPriority.value_or("")));
}

TEST_F(DevServerFidelity, SystemSectionCarriesTheMemoryLimitAndEveryTiersPreview)
{
    const GlobalSettingsDTO settings = runTask(admin().client.getGlobalSettings());
    ASSERT_TRUE(settings.system.has_value());
    ASSERT_GT(settings.system->totalMemoryBytes.value_or(0), 0);
    EXPECT_GT(settings.system->iogpuWiredLimitBytes.value_or(0), 0);
    EXPECT_LE(*settings.system->iogpuWiredLimitBytes, *settings.system->totalMemoryBytes);
    // A missing preview turns into an empty map, so the test stops at the first tier it does not
    // find.
    const auto preview = settings.system->memoryGuardPreview.value_or(decltype(settings.system->memoryGuardPreview)::value_type());
    for (const char* tier : {"safe", "balanced", "aggressive"}) {
        ASSERT_TRUE(preview.contains(QString::fromLatin1(tier))) << tier;
        EXPECT_GT(preview[QString::fromLatin1(tier)].ceilingBytes.value_or(0), 0) << tier;
    }
    // The tiers have to differ in the right direction: safe holds back more memory than
    // aggressive.
    EXPECT_GT(preview["safe"].reserveBytes.value_or(0), preview["aggressive"].reserveBytes.value_or(0));
}

// --- One case per value the screens send.

TEST_F(DevServerFidelity, WebSearchTestAnswersEveryProvider)
{
    for (const char* provider : {"ddgs", "ddgs_custom", "duckduckgo", "brave", "searxng"}) {
        WebSearchTestRequest request{QString::fromLatin1(provider), QStringLiteral("key"),
                                     QStringLiteral("https://search.example"), QStringLiteral("bing,brave"), 2};
        const WebSearchTestResponse reply = runTask(admin().client.testWebSearch(request));
        EXPECT_TRUE(reply.ok) << provider;
        EXPECT_EQ(reply.results.value_or(QList<WebSearchTestResponse::Result>()).size(), 2) << provider;
    }
    // Here ddgs_custom comes without the engine list that the loop passed. The refusal is a normal
    // reply with ok set to false; an exception from runTask would fail the test.
    WebSearchTestRequest noEngines{QStringLiteral("ddgs_custom"), {}, {}, QString(), 2};
    EXPECT_FALSE(runTask(admin().client.testWebSearch(noEngines)).ok);
}

TEST_F(DevServerFidelity, UsageAnswersEveryRangeWithDaysOfLocalTime)
{
    // Together these make 100 + 20 + 7 + 3 = 130 tokens, the threshold used below. It is a lower
    // bound because other tests on this server record completions too.
    admin().recordCompletion(QStringLiteral("alpha"), 100, 20);
    admin().recordCompletion(QStringLiteral("beta"), 7, 3);
    // The second number is how many days the heatmap must hold. The month runs from its first day
    // to today, so on the 12th it has 12 entries.
    const QList<QPair<QString, int>> ranges{{"today", 1}, {"yesterday", 1}, {"7d", 7}, {"30d", 30}, {"90d", 90},
                                            {"month", QDate::currentDate().day()}};
    for (const auto& [range, days] : ranges) {
        const UsageHistoryDTO usage = runTask(admin().client.getUsage(range, QString()));
        ASSERT_EQ(usage.heatmap.size(), days) << range.toStdString();
        // Only yesterday ends before today. Its last day is one earlier and its total must stay
        // below the 130 tokens just recorded; the checks on models and on the last day's tokens
        // are left out for it.
        const bool holdsToday = range != QStringLiteral("yesterday");
        EXPECT_EQ(usage.heatmap.last().date, QDate::currentDate().addDays(holdsToday ? 0 : -1).toString(Qt::ISODate));
        EXPECT_EQ(usage.totals.totalTokens >= 130, holdsToday) << range.toStdString();
        if (!holdsToday)
            continue;
        QStringList ids;  // "All Models" lists each model, so the model filter can fill
        for (const UsageTotalsDTO& model : usage.models)
            ids.append(model.modelId.value_or(QString()));
        EXPECT_TRUE(ids.contains("alpha") && ids.contains("beta")) << range.toStdString();
        EXPECT_EQ(usage.heatmap.last().tokens.size(), 24);
    }
    const UsageHistoryDTO alpha = runTask(admin().client.getUsage(QStringLiteral("today"), QStringLiteral("alpha")));
    EXPECT_EQ(alpha.totals.modelId, QStringLiteral("alpha"));
    EXPECT_GE(alpha.totals.promptTokens, 100);
    // The filter has to drop beta from the list of models as well as from the totals.
    EXPECT_EQ(alpha.models.size(), 1);
    const auto refused = failureOf(admin().client.getUsage(QStringLiteral("365d"), QString()));
    // failureOf gives null when the task succeeds, and a null pointer must not be rethrown, so
    // this check has to come first.
    ASSERT_TRUE(refused);
    EXPECT_THROW(std::rethrow_exception(refused), VORNClientError);
}

TEST_F(DevServerFidelity, CompletionsMoveTheCountersOfStatusActivityAndStats)
{
    admin().addModel(QStringLiteral("counted"), R"({"model_type": "qwen3"})");
    // The size matters: the memory reported for loaded models is checked against these 5000 bytes
    // further down.
    TestFiles::writeText(admin().file(QStringLiteral("models/counted/weights.safetensors")), QByteArray(5000, 'w'));
    runTask(admin().client.loadModel(QStringLiteral("counted")));
    // The session counters may already hold completions of other tests, so the exact check is made
    // on the difference: 40 prompt tokens more than here.
    const StatsDTO before = runTask(admin().client.getStats(QStringLiteral("session"), QString()));
    const qint64 statusBefore = admin().getJson(QStringLiteral("/api/status")).value("total_prompt_tokens").toInteger();

    admin().recordCompletion(QStringLiteral("counted"), 40, 8);
    // Both scopes are only checked from below, since either may include earlier completions.
    for (const char* scope : {"session", "alltime"}) {
        const StatsDTO after = runTask(admin().client.getStats(QString::fromLatin1(scope), QString()));
        EXPECT_GE(after.totalPromptTokens, 40) << scope;
        EXPECT_GE(after.totalCompletionTokens, 8) << scope;
        EXPECT_EQ(after.cliPrefix, QStringLiteral("vorn"));
        ASSERT_TRUE(after.runtimeCache.has_value());
        EXPECT_GT(after.runtimeCache->totalNumFiles, 0);
    }
    const StatsDTO after = runTask(admin().client.getStats(QStringLiteral("session"), QString()));
    EXPECT_EQ(after.totalPromptTokens - before.totalPromptTokens, 40);
    const StatsDTO ofModel = runTask(admin().client.getStats(QStringLiteral("session"), QStringLiteral("counted")));
    // An exact total works here because no other test of the suite records a completion for this
    // model.
    EXPECT_EQ(ofModel.totalPromptTokens, 40);

    EXPECT_EQ(admin().getJson(QStringLiteral("/api/status")).value("total_prompt_tokens").toInteger() - statusBefore, 40);
    // Both replies nest the list alike, as active_models, then models, then id. A missing level
    // reads as an empty list, so a reply without it counts as not loaded yet, and the wait can go
    // on polling.
    const auto listsLoadedModel = [](const QJsonObject& reply) {
        for (const QJsonValue& model : reply["active_models"].toObject()["models"].toArray())
            if (model["id"].toString() == QStringLiteral("counted"))
                return true;
        return false;
    };
    // The load passes through a short loading phase first.
    EXPECT_TRUE(waitUntil([&] { return listsLoadedModel(admin().getJson(QStringLiteral("/admin/api/activity"))); }));
    // No wait is needed any more: the activity reply has already shown the model as loaded.
    EXPECT_TRUE(listsLoadedModel(admin().getJson(QStringLiteral("/api/status"))));
    const StatsDTO loaded = runTask(admin().client.getStats(QStringLiteral("session"), QString()));
    EXPECT_GE(loaded.activeModels.modelMemoryUsed.value_or(0), 5000);
    EXPECT_GT(loaded.activeModels.modelMemoryMax.value_or(0), 0);
    // The server is shared, so the model is unloaded to keep it out of what later tests see as
    // active.
    runTask(admin().client.unloadModel(QStringLiteral("counted")));
}

// --- Clearing the SSD cache removes only the server's own blocks.

TEST_F(DevServerFidelity, SsdCacheClearLeavesForeignFilesInTheFolder)
{
    QTemporaryDir folder;
    const QString foreign = folder.filePath(QStringLiteral("thesis.txt"));
    const QString nested = folder.filePath(QStringLiteral("photos/vorn-kv-00000001.blk"));  // only the top is the cache's
    // This one has the prefix and the ending of a cache block but a word in place of the number,
    // so matching on prefix and ending alone would delete it.
    const QString lookalike = folder.filePath(QStringLiteral("vorn-kv-notes.blk"));
    for (const QString& path : {foreign, nested, lookalike})
        TestFiles::writeText(path, "keep me");
    GlobalSettingsPatch patch;
    // The cache is pointed at the folder that already holds the three files, before any block is
    // written there.
    patch.ssdCacheDir = folder.path();
    runTask(admin().client.updateGlobalSettings(patch));

    admin().recordCompletion(QStringLiteral("alpha"), 5, 1);
    const StatsDTO stats = runTask(admin().client.getStats(QStringLiteral("session"), QString()));
    EXPECT_EQ(stats.runtimeCache->ssdCacheDir, folder.path());
    // One completion has written one block. The count must be exactly 1, so the lookalike and the
    // nested file are not counted as blocks either.
    EXPECT_EQ(stats.runtimeCache->totalNumFiles, 1);
    EXPECT_EQ(runTask(admin().client.clearSsdCache()).totalDeleted, 1);
    for (const QString& path : {foreign, nested, lookalike})
        EXPECT_EQ(TestFiles::readText(path), "keep me") << path.toStdString();
    // The two are thesis.txt and the lookalike. The nested file is not among them because
    // entryList looks only at the top folder; with the block still there it would be 3.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // The cache moves back under the server's own folder before the temporary one is removed at
    // the end of the test.
    patch.ssdCacheDir = admin().file(QStringLiteral("cache"));
    runTask(admin().client.updateGlobalSettings(patch));
}

// --- Recipes are the text a user pastes, not only a preset name.

struct RecipeCase {
    // One pasted text and what must become of it. The name is used as the test's name.
    const char* name;
    const char* text;
    QStringList applied;  // empty: refused with a 400
    QStringList skipped;
};

class Recipes : public DevServerFidelity, public testing::WithParamInterface<RecipeCase> {};

TEST_P(Recipes, ApplyWhatTheyNameAndReportTheRest)
{
    const QString model = QStringLiteral("recipe-target");
    // All rows use the same model on the same server, so settings of earlier rows may still be
    // stored. That does no harm, as only what the reply reports for this recipe is compared.
    admin().addModel(model);
    const RecipeCase& recipe = GetParam();
    auto applying = admin().client.applyRecipe(model, QString::fromUtf8(recipe.text));
    // The task can be awaited once, so it is moved either into failureOf or into runTask, never
    // both.
    if (recipe.applied.isEmpty()) {
        const std::exception_ptr failure = failureOf(std::move(applying));
        ASSERT_TRUE(failure);
        EXPECT_TRUE(vornDescription(failure).startsWith(QStringLiteral("HTTP 400"))) << vornDescription(failure).toStdString();
        return;
    }
    const SettingsApplyResultDTO result = runTask(std::move(applying));
    EXPECT_EQ(result.success, true);
    // Both lists are sorted before comparing, so the table may name the settings in the order of
    // the text.
    QStringList applied = result.applied.value_or(QMap<QString, AnyCodable>()).keys();
    QStringList expected = recipe.applied;
    applied.sort();
    expected.sort();
    EXPECT_EQ(applied, expected);
    QStringList skipped;
    for (const SkippedFeatureDTO& feature : result.skipped.value_or(QList<SkippedFeatureDTO>()))
        skipped.append(feature.feature);
    // Unlike the applied settings, these are compared in the order reported, so the table has to
    // list them that way: warp_drive before max_tokens.
    EXPECT_EQ(skipped, recipe.skipped);
    EXPECT_NO_THROW(runTask(admin().client.listModels())) << "what a recipe stores still decodes";
}

// An unknown name and a known one with a value of the wrong type are both skipped as long as
// something else applies. With temperature = 0.4 beside it, warp_drive is merely reported; alone,
// it leaves nothing to apply and the whole recipe is refused.
INSTANTIATE_TEST_SUITE_P(Texts, Recipes, testing::Values(
    RecipeCase{"PresetName", "precise", {"temperature", "top_p"}, {}},
    RecipeCase{"Lines", "temperature = 0.25\ntop_k: 30\n# from the benchmark page\n", {"temperature", "top_k"}, {}},
    RecipeCase{"Flags", "  --temperature 0.6 --top-p=0.9 --enable-thinking\n", {"temperature", "top_p", "enable_thinking"}, {}},
    RecipeCase{"Json", R"({"settings": {"max_context_window": 16384, "temperature": 0.5}})",
               {"max_context_window", "temperature"}, {}},
    RecipeCase{"UnknownAndMistypedSkipped", "temperature = 0.4\nwarp_drive = on\nmax_tokens = lots",
               {"temperature"}, {"warp_drive", "max_tokens"}},
    RecipeCase{"NothingUsable", "warp_drive = on", {}, {}},
    RecipeCase{"NotARecipe", "hello there", {}, {}}),
    [](const testing::TestParamInfo<RecipeCase>& info) { return info.param.name; });

// --- Profiles and the model list.

TEST_F(DevServerFidelity, ExposedProfileIsServedUnderItsOwnIdInTheModelList)
{
    // The slash puts the model two folders deep, at models/org/base-model/config.json, so the scan
    // has to find it below an organisation folder.
    const QString base = QStringLiteral("org/base-model");
    admin().addModel(base, R"({"model_type": "qwen3"})");
    // Apart from their names the two profiles differ only in the last flag, so that flag alone
    // decides which one is listed.
    CreateProfileRequest exposed{QStringLiteral("fast"), QStringLiteral("Fast"), {}, {}, {}, false, true};
    CreateProfileRequest hidden{QStringLiteral("quiet"), QStringLiteral("Quiet"), {}, {}, {}, false, false};
    const ProfileDTO profile = runTask(admin().client.createModelProfile(base, exposed)).profile;
    runTask(admin().client.createModelProfile(base, hidden));
    // Checked with ASSERT because the id is dereferenced from here on.
    ASSERT_TRUE(profile.modelId.has_value());
    EXPECT_NE(*profile.modelId, base);

    QMap<QString, ModelDTO> listed;
    for (const ModelDTO& model : runTask(admin().client.listModels()).models)
        listed.insert(model.id, model);
    ASSERT_TRUE(listed.contains(*profile.modelId));
    EXPECT_EQ(listed[*profile.modelId].displayName, QStringLiteral("Fast"));
    EXPECT_EQ(listed[*profile.modelId].engineType, listed[base].engineType) << "it shares the base model's engine";
    // Searched by display name, because the hidden profile's reply was dropped and its id is not
    // known here.
    for (const ModelDTO& model : listed)
        EXPECT_NE(model.displayName, QStringLiteral("Quiet")) << "a profile that is not exposed is no model";
}

TEST_F(DevServerFidelity, ShippedModelKindsShowEveryCapabilityGateBothWays)
{
    // These kinds have to differ enough that every gate noted below is on for at least one and off
    // for another. Removing one may leave a gate with a single value and fail the test.
    const QStringList architectures{"qwen3", "qwen3_moe", "llama", "gemma3", "siglip", "whisper", "mystery_arch"};
    for (const QString& architecture : architectures)
        admin().addModel(QStringLiteral("kind-") + architecture,
                         QStringLiteral(R"({"model_type": "%1"})").arg(architecture).toUtf8());
    // For each gate, the values seen across all kinds. A gate that is true for one kind and false
    // for six ends as a set of 2; one that is false for all seven ends as a set of 1 and fails.
    QMap<QString, QSet<bool>> seen;
    QSet<QString> kinds;
    for (const ModelDTO& model : runTask(admin().client.listModels()).models) {
        // Models added by other tests on the shared server must not help a gate to its second
        // value.
        if (!model.id.startsWith(QStringLiteral("kind-")))
            continue;
        kinds.insert(model.modelType.value_or(QString()));
        // An unset flag counts as false, so a gate the server never mentions is seen one way only.
        const auto note = [&](const char* gate, std::optional<bool> value) { seen[gate].insert(value.value_or(false)); };
        note("thinking default", model.thinkingDefault);
        note("thinking forced", model.thinkingForced);
        note("prefill helper", model.prefillHelperSupported);
        note("float16 activations", model.activationFp16Supported);
        note("int8 prefill", model.a8PrefillSupported);
        note("mtp", model.mtpCompatible);
        note("dflash", model.dflashCompatible);
        note("expert offload", model.moeExpertOffloadSupported);
        note("neural engine prefill", model.anePrefillBackend.has_value());
        // The gate is on as soon as one of the offered engines is compatible; no list at all means
        // off.
        bool compatibleEngine = false;
        for (const ExternalEngineOption& engine : model.externalEngines.value_or(QList<ExternalEngineOption>()))
            compatibleEngine = compatibleEngine || engine.compatible;
        note("external engine", compatibleEngine);
        // The helper's details must be present exactly when the model says it supports one, so
        // neither comes without the other.
        EXPECT_EQ(model.prefillHelper.has_value(), model.prefillHelperSupported.value_or(false)) << model.id.toStdString();
    }
    for (auto gate = seen.cbegin(); gate != seen.cend(); ++gate)
        EXPECT_EQ(gate.value().size(), 2) << gate.key().toStdString() << " is never seen both ways";
    // This also guards the loop above, which would pass without checking anything if no model had
    // been listed.
    EXPECT_TRUE(kinds.contains("llm") && kinds.contains("vlm") && kinds.contains("embedding"));
}

// --- Key verification: switched off, it opens the admin and model paths alike.

struct Waiver {
    const char* name;
    GlobalSettingsPatch patch;
    bool adminOpen;
    bool modelApiOpen;
};

// The rows run against one server, where a switch left out of a patch could keep its previous
// value. Each row therefore sets both, so that the third turns off what the second turned on.
GlobalSettingsPatch patchOf(std::optional<bool> skip, std::optional<bool> inference)
{
    GlobalSettingsPatch patch;
    patch.skipApiKeyVerification = skip;
    patch.allowUnauthenticatedInference = inference;
    return patch;
}

TEST(DevServerKeys, VerificationSwitchesGovernAdminAndModelPaths)
{
    ClientHarness keyed;
    const QList<Waiver> waivers{
        {"verified", patchOf(false, false), false, false},
        {"verification skipped", patchOf(true, false), true, true},
        {"inference open", patchOf(false, true), false, true},
    };
    for (const Waiver& waiver : waivers) {
        SCOPED_TRACE(waiver.name);
        // The client carries the key, so it can change the switches even while verification is on.
        // The two raw calls after it carry none, which is what makes them a test of the switches.
        runTask(keyed.client.updateGlobalSettings(waiver.patch));
        const SyncReply admin = keyed.call("GET", QStringLiteral("/admin/api/models"));
        const SyncReply model = keyed.call("POST", QStringLiteral("/v1/chat/completions"), "{}");
        // Only a 401 counts as closed. An open path may still answer with another error, for
        // example to the empty JSON object sent as a completion. With only inference open, admin
        // must give 401 and the model path anything else.
        EXPECT_EQ(admin.status == 401, !waiver.adminOpen) << admin.status;
        EXPECT_EQ(model.status == 401, !waiver.modelApiOpen) << model.status;
    }
    // Built by hand because the harness's call sets no Authorization header.
    QNetworkRequest bearer(keyed.server->url(QStringLiteral("/v1/models/status")));
    bearer.setRawHeader("Authorization", "Bearer " + ClientHarness::kKey.toUtf8());
    EXPECT_EQ(awaitReply(keyed.plain.get(bearer)).status, 200) << "the key itself always opens the model API";
}

// --- Robustness.

TEST_F(DevServerFidelity, NonNumericContentLengthIsABadRequest)
{
    // A raw socket is needed, as QNetworkAccessManager works out the content length itself and
    // would not send a word in its place.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(admin().server->port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /admin/api/global-settings HTTP/1.1\r\nHost: x\r\nContent-Length: twelve\r\n\r\n{}");
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until the blank line and the opening
    // brace of the JSON body are there. A wait that brings nothing within 5 seconds ends the loop,
    // and the check below then judges what has come.
    while (!answer.contains("\r\n\r\n{") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
    // The bad request must not have taken the server down or left it stuck.
    EXPECT_NO_THROW(runTask(admin().client.getStats(QStringLiteral("session"), QString())));
}

// A folder the server lists but cannot open. Permissions do not bind the
// superuser the tests may run as, so the folder is made unreadable by its path:
// the model folder itself sits just under the system's path limit, so an
// organisation folder inside it cannot be opened by name (ENAMETOOLONG).
QString folderPastThePathLimit(const QString& under)
{
    QString root = under;
    // With a PATH_MAX of 4096 the root grows to 3996 or 3997 characters, still short enough to
    // open. Adding a slash and 240 more makes at least 4237, which is too long.
    const qsizetype length = PATH_MAX - 100;  // + "/" + 240 characters passes the limit
    // Each round adds a slash and at most 200 characters, because a single folder name has a limit
    // of its own, commonly 255 bytes.
    while (root.size() < length)
        root += QLatin1Char('/') + QString(std::min<qsizetype>(200, length - root.size()), QLatin1Char('d'));
    if (!QDir().mkpath(root))
        return {};
    const QString previous = QDir::currentPath();
    // Going into the root first lets mkdir take the bare 240-character name. The full path would
    // be refused for the same reason the server cannot open it.
    QDir::setCurrent(root);
    const bool made = ::mkdir(QByteArray(240, 'o').constData(), 0700) == 0;
    // The current folder belongs to the whole process, so it is put back whether or not mkdir
    // worked; relative paths in later tests depend on it.
    QDir::setCurrent(previous);
    return made ? root : QString();
}

TEST_F(DevServerFidelity, UnreadableFolderAmongTheModelFoldersIsSkipped)
{
    QTemporaryDir scratch;
    const QString deep = folderPastThePathLimit(scratch.path());
    ASSERT_FALSE(deep.isEmpty());
    const QString models = admin().file(QStringLiteral("models"));
    admin().addModel(QStringLiteral("visible"));
    GlobalSettingsPatch patch;
    // The unreadable folder comes first on purpose: a scan that gave up there would never reach
    // the folder with the visible model.
    patch.modelDirs = QStringList{deep, models};
    runTask(admin().client.updateGlobalSettings(patch));

    QStringList ids;
    for (const ModelDTO& model : runTask(admin().client.listModels()).models)
        ids.append(model.id);
    EXPECT_TRUE(ids.contains("visible"));

    // The shared server gets its usual folder back before the temporary one is deleted, or later
    // tests would run with a model folder that no longer exists.
    patch.modelDirs = QStringList{models};
    runTask(admin().client.updateGlobalSettings(patch));
}

} // namespace
