// The feature services of the settings view model against the development
// server: the prefill helper, ANE tuning, generation defaults and the side-car import.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"
#include "Net/RecordCoder.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;
using P = ModelSettingsProperty;

const QString kCandidates = QStringLiteral("/admin/api/prefill-helper/candidates");
const QString kTuneStart = QStringLiteral("/admin/api/bench/ane-tune/start");

class ModelSettingsServices : public ::testing::Test {
protected:
    ModelSettingsServices() : fixture({{QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("20")}}) {}

    void loaded(const QString& modelID) { loadModel(vm, fixture, modelID); }
    int requests(const QString& method, const QString& path) { return fixture.countRequests(method, path); }

    // Goes through the whole log and overwrites its result, so the last matching request wins and
    // a test may start two runs without clearing in between. The path must match exactly, the
    // method is not looked at, and without a match the object is empty.
    QJsonObject lastBody(const QString& path)
    {
        QJsonObject body;
        for (const QJsonValue& entry : fixture.server.requests()) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("path")).toString() == path)
                body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
        }
        return body;
    }

    // Writes into the model's folder below the running server's base path. Tests replace such a
    // file between two requests and expect the next answer to show it.
    void writeModelFile(const QString& modelID, const QString& name, const QByteArray& json)
    {
        TestFiles::writeText(fixture.server.basePath() + QStringLiteral("/models/") + modelID + QLatin1Char('/') + name,
                             json);
    }

    // Candidates the development server answers for every model (it sees no other Mac itself).
    void serveCandidates(qint64 layersFit)
    {
        // A fault with status 200 and a body serves as a prepared answer. Setting it replaces the
        // faults set before, so a test that needs others as well has to set them together.
        const QJsonObject device{{"node_id", "n1"}, {"name", "Studio"}, {"online", true}, {"layers_fit", layersFit}};
        const QJsonObject body{{"version", "1"}, {"devices", QJsonArray{device}}};
        fixture.server.setFaults({{"GET " + kCandidates, QJsonObject{{"status", 200}, {"body", body}}}});
    }

    // Comes before the view model so that the server is still there while the view model is
    // destroyed.
    Fixture fixture;
    ModelSettingsScreenVM vm;
};

// --- Prefill helper ---------------------------------------------------------------

TEST_F(ModelSettingsServices, HelperRequestsNeedAModelThatSupportsIt)
{
    loaded(Fixture::plain);
    // Loading makes requests of its own. They are removed so that an empty log means that neither
    // helper call sent anything for a model without helper support.
    fixture.server.clearRequests();
    runTask(vm.loadPrefillHelperCandidates(fixture.client));
    runTask(vm.refreshPrefillHelperStatus(fixture.client));
    EXPECT_TRUE(fixture.server.requests().isEmpty());
}

TEST_F(ModelSettingsServices, AMissingHelperServiceIsHiddenWithoutAnErrorLine)
{
    loaded(Fixture::deepseek);
    // A 404 is read as a server without this service: the section disappears, no error is shown,
    // and the loading flag still has to go down.
    fixture.server.setFaults({{"GET " + kCandidates, QJsonObject{{"status", 404}}}});
    runTask(vm.loadPrefillHelperCandidates(fixture.client));
    EXPECT_FALSE(vm.prefillHelperAvailable());
    EXPECT_EQ(vm.lastError(), std::nullopt);
    EXPECT_FALSE(vm.prefillHelperCandidatesLoading());
    // Once the service is known to be missing, the status refresh stops before sending, which
    // keeps a repeated refresh from asking in vain.
    fixture.server.clearRequests();
    runTask(vm.refreshPrefillHelperStatus(fixture.client));
    EXPECT_TRUE(fixture.server.requests().isEmpty());

    // Any earlier 404 must not block the candidates request itself, or this 500 would not be seen.
    // A failing service, unlike a missing one, is reported.
    fixture.server.setFaults({{"GET " + kCandidates, QJsonObject{{"status", 500}}}});
    runTask(vm.loadPrefillHelperCandidates(fixture.client));
    EXPECT_TRUE(vm.lastError());
}

TEST_F(ModelSettingsServices, LayerChoicesFollowTheChosenMacAndTheStoredCount)
{
    loaded(Fixture::deepseek);
    // With no Mac chosen and no candidates loaded, a single layer is the one choice.
    EXPECT_EQ(vm.prefillHelperLayerChoices(), QList<qint64>{1});
    serveCandidates(12);
    runTask(vm.loadPrefillHelperCandidates(fixture.client));
    ASSERT_EQ(vm.prefillHelperCandidates().size(), 1);
    vm.setPrefillHelperNodeID(QStringLiteral("n1"));
    // The stored 20 exceeds the 12 layers that fit. The list grows to 20 so that the stored value
    // can still be shown as selected; with 4 stored, below, it ends at 12 again.
    vm.setPrefillHelperLayers(20);
    EXPECT_EQ(vm.prefillHelperLayerChoices().size(), 20);
    vm.setPrefillHelperLayers(4);
    EXPECT_EQ(vm.prefillHelperLayerChoices().size(), 12);
    EXPECT_EQ(vm.prefillHelperLayerChoices().last(), 12);

    // The number comes from another machine and would otherwise decide the length of the list. It
    // is cut off at 1024 entries.
    serveCandidates(2'000'000'000);
    runTask(vm.loadPrefillHelperCandidates(fixture.client));
    EXPECT_EQ(vm.prefillHelperLayerChoices().size(), 1024);
}

TEST_F(ModelSettingsServices, ACandidatesAnswerForAModelNoLongerShownIsDropped)
{
    loaded(Fixture::deepseek);
    serveCandidates(12);
    fixture.server.setFaults({{"GET " + kCandidates,
                               QJsonObject{{"delay", 0.3}, {"status", 200},
                                           {"body", QJsonObject{{"version", "1"}, {"devices", QJsonArray{QJsonObject{
                                                                    {"node_id", "n1"}, {"name", "S"}, {"online", true}}}}}}}}});
    auto pending = vm.loadPrefillHelperCandidates(fixture.client);
    // The flag is already up before the task is run to its end, so the call has started its work
    // and the answer is still outstanding.
    EXPECT_TRUE(vm.prefillHelperCandidatesLoading());
    // Changes the ID directly instead of loading, so that nothing but the ID tells the waiting
    // request that its model is gone.
    vm.setModelID(Fixture::thinker);
    vm.setPrefillHelperCandidatesLoading(false);  // as the other model's own request left it
    runTask(std::move(pending));
    // The late answer contains a device, so an empty list shows that it was dropped.
    EXPECT_TRUE(vm.prefillHelperCandidates().isEmpty());
    EXPECT_FALSE(vm.prefillHelperCandidatesLoading());
}

TEST_F(ModelSettingsServices, AnActionAnswerIsTheNewStatusWhichMovesOnByItself)
{
    loaded(Fixture::deepseek);
    // The answer to the action is itself a status and is taken over at once, so "copying" can be
    // read without a refresh.
    runTask(vm.prefillHelperAction(QStringLiteral("copy"), fixture.client));
    ASSERT_TRUE(vm.prefillHelperStatus());
    EXPECT_EQ(vm.prefillHelperStatus()->state, QStringLiteral("copying"));
    EXPECT_FALSE(vm.prefillHelperBusy());
    // Every round asks the server again, because the status in the view model does not change
    // without a request. The loop ends when the copy has become "ready".
    EXPECT_TRUE(waitUntil([&] {
        runTask(vm.refreshPrefillHelperStatus(fixture.client));
        return vm.prefillHelperStatus()->state == QLatin1String("ready");
    }));

    // This action fails. The error is shown, but the last known status stays "ready" and the busy
    // flag goes down as it does after a success.
    runTask(vm.prefillHelperAction(QStringLiteral("launch"), fixture.client));
    EXPECT_TRUE(vm.lastError());
    EXPECT_EQ(vm.prefillHelperStatus()->state, QStringLiteral("ready"));
    EXPECT_FALSE(vm.prefillHelperBusy());
}

// --- ANE tuning ---------------------------------------------------------------------

TEST_F(ModelSettingsServices, TheStartRequestCarriesTheAllowedSplits)
{
    loaded(Fixture::qwenAne);
    runTask(vm.startANETuning(fixture.client));
    // The complete body is compared, so a key too many fails as well as one missing. All splits
    // are allowed by default.
    EXPECT_EQ(lastBody(kTuneStart),
              (QJsonObject{{"model_id", Fixture::qwenAne}, {"sequence_length", 2048}, {"repeats", 2}, {"allow_cpu", true},
                           {"allow_cpu_gate", true}, {"allow_cpu_down", true}, {"allow_ane_gdn", true},
                           {"allow_cpu_gdn", true}, {"allow_cpu_shared_resource", true}}));

    // Two switches are turned off but six flags turn false: without the CPU, each split that needs
    // it is sent as not allowed, whatever its own switch says. The GDN split on the ANE has its
    // own switch.
    vm.setAneTuningAllowCPU(false);
    vm.setAneTuningAllowANEGDN(false);
    runTask(vm.startANETuning(fixture.client));
    EXPECT_EQ(lastBody(kTuneStart),
              (QJsonObject{{"model_id", Fixture::qwenAne}, {"sequence_length", 2048}, {"repeats", 2}, {"allow_cpu", false},
                           {"allow_cpu_gate", false}, {"allow_cpu_down", false}, {"allow_ane_gdn", false},
                           {"allow_cpu_gdn", false}, {"allow_cpu_shared_resource", false}}));
}

TEST_F(ModelSettingsServices, APromptBlockThatIsNoNumberSendsNothing)
{
    loaded(Fixture::qwenAne);
    // A leading blank is refused here, although the audio length field accepts " 12.5 ". An empty
    // block does not fall back to a default either.
    for (const char* block : {" 2048", "", "2k"}) {
        vm.setQwen35AnePrefillSequenceLength(QString::fromUtf8(block));
        fixture.server.clearRequests();
        runTask(vm.startANETuning(fixture.client));
        EXPECT_EQ(vm.lastError(), QStringLiteral("ANE prompt block must be a number.")) << block;
        EXPECT_EQ(requests(QStringLiteral("POST"), kTuneStart), 0);
        // The text is checked before the run is marked as started, so a refusal leaves no running
        // state behind.
        EXPECT_FALSE(vm.aneTuningIsRunning());
    }
}

TEST_F(ModelSettingsServices, UsingARunsResultFillsTheFieldsAndTheAutosaveCarriesThem)
{
    loaded(Fixture::qwenAne);
    // Turned on so that the recommendation has something to switch off: a result that enables the
    // ANE prefill disables this one.
    vm.setA8PrefillEnabled(true);
    // The task covers the whole run, including the polling, so the status is final when it
    // returns.
    runTask(vm.startANETuning(fixture.client));
    EXPECT_FALSE(vm.aneTuningIsRunning());
    ASSERT_TRUE(vm.aneTuningStatus());
    EXPECT_EQ(vm.aneTuningStatus()->status, QStringLiteral("completed"));
    ASSERT_TRUE(vm.aneTuningStatus()->recommendation);
    EXPECT_EQ(vm.lastError(), std::nullopt);

    // Applying changes the fields and makes the profile dirty but sends nothing itself. The PUT
    // awaited below comes from the ordinary autosave.
    vm.applyANETuningRecommendation();
    EXPECT_TRUE(vm.qwen35AnePrefillEnabled());
    EXPECT_FALSE(vm.a8PrefillEnabled());
    EXPECT_EQ(vm.qwen35AnePrefillTailPaddingMinTokens(), QStringLiteral("64"));
    EXPECT_EQ(vm.qwen35AnePrefillCpuThreads(), QStringLiteral("6"));
    EXPECT_TRUE(vm.profileDirty());
    ASSERT_TRUE(waitUntil([&] { return !fixture.settingsPuts(Fixture::qwenAne).isEmpty(); }));
    const QJsonObject put = fixture.settingsPuts(Fixture::qwenAne).last();
    EXPECT_EQ(put.value(QStringLiteral("qwen35_ane_prefill_enabled")), true);
    // The field holds the text "64", the body the number 64.
    EXPECT_EQ(put.value(QStringLiteral("qwen35_ane_prefill_tail_padding_min_tokens")), 64);
    EXPECT_EQ(put.value(QStringLiteral("qwen35_ane_prefill_sequence_length")), 2048);
    EXPECT_EQ(put.value(QStringLiteral("qwen35_ane_prefill_fused_down")), true);
    EXPECT_EQ(put.value(QStringLiteral("a8_prefill_enabled")), false);
}

TEST_F(ModelSettingsServices, ACancelBeforeTheStartAnswerSendsNothingForTheOldRun)
{
    loaded(Fixture::qwenAne);
    // This first run is completed so that an old tuning ID is on hand when the next one starts.
    runTask(vm.startANETuning(fixture.client));
    ASSERT_TRUE(vm.aneTuningID());
    fixture.server.setFaults({{"POST " + kTuneStart, QJsonObject{{"delay", 0.3}}}});
    fixture.server.clearRequests();
    // The answer with the new ID is held back for 0.3 seconds, so the cancel below arrives while
    // the only ID known is that of the finished run.
    auto run = vm.startANETuning(fixture.client);
    runTask(vm.cancelANETuning(fixture.client));
    runTask(std::move(run));
    // The cancel stops the waiting run locally. Sending it with the old ID would address a run
    // that is over.
    for (const QJsonValue& request : fixture.server.requests())
        EXPECT_FALSE(request.toObject().value(QStringLiteral("path")).toString().endsWith(QLatin1String("/cancel")));
}

TEST_F(ModelSettingsServices, ARunInFlightDuringAModelSwitchLeavesTheNewModelAlone)
{
    loaded(Fixture::qwenAne);
    // The pattern slows every tuning request, so the switch below falls into the run whichever
    // step it has reached.
    fixture.server.setFaults({{"/admin/api/bench/ane-tune/*", QJsonObject{{"delay", 0.3}}}});
    auto run = vm.startANETuning(fixture.client);
    loaded(Fixture::k2Ane);
    runTask(std::move(run));
    EXPECT_FALSE(vm.aneTuningIsRunning());
    // Switching clears the tuning state, and the old task must not fill it again when its answer
    // comes in afterwards.
    EXPECT_EQ(vm.aneTuningStatus(), std::nullopt);
    EXPECT_EQ(vm.aneTuningID(), std::nullopt);
}

// The status goes through the real decoder, so absent keys behave as they would in a server's
// answer. A recommendation that is not valid JSON becomes an empty object here, so a typing error
// in a case shows up as missing values.
ANETuningStatusResponse finished(const char* recommendation)
{
    QJsonObject status{{"tuning_id", "t"}, {"model_id", "m"}, {"status", "completed"}, {"phase", "done"},
                       {"message", ""}, {"current", 1}, {"total", 1}, {"results", QJsonArray()}};
    status.insert(QStringLiteral("recommendation"), QJsonDocument::fromJson(recommendation).object());
    return RecordCoder::decode<ANETuningStatusResponse>(QJsonValue(status));
}

struct RecommendationCase {
    const char* name;
    const char* recommendation;
    // The fields after applying, from the view model's defaults and an INT8 prefill that is on.
    std::vector<std::pair<P, ModelSettingsValue>> fields;
};

// Prints the name of a failing case instead of its bytes.
void PrintTo(const RecommendationCase& c, std::ostream* os) { *os << c.name; }

// Needs no server: the recommendation is put straight into a view model that never loaded a model.
class Recommendation : public ::testing::TestWithParam<RecommendationCase> {};

TEST_P(Recommendation, WritesTheFieldsOfItsBackEnd)
{
    const RecommendationCase& c = GetParam();
    ModelSettingsScreenVM vm;
    vm.setA8PrefillEnabled(true);
    // A value other than the default separates "left alone" from "reset": it stays 32 for k2,
    // which does not write this field, and becomes 0 for the other back end when the key is
    // absent.
    vm.setQwen35AnePrefillTailPaddingMinTokens(QStringLiteral("32"));
    vm.setAneTuningStatus(finished(c.recommendation));
    vm.applyANETuningRecommendation();
    for (const auto& [property, value] : c.fields)
        EXPECT_EQ(vm.value(property), value) << int(property);
}

// The back ends differ. For k2 the fraction keeps all its digits, 0.1234567, a whole share reads
// "1.0", the CPU fraction of 0.3 is ignored and GDN is on despite the false. Otherwise, also when
// the back end is absent, the fraction is rounded to 0.123457, the shared fraction reads 1 in
// spite of the 0.5, and absent CPU numbers keep their defaults. A result that is not enabled
// leaves the INT8 prefill on.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, Recommendation,
    ::testing::Values(
        RecommendationCase{"k2",
                           R"({"backend": "k2", "enabled": true, "gdn_enabled": false, "sequence_length": 1024,
                               "mlp_fraction": 0.1234567, "shared_fraction": 1, "cpu_fraction": 0.3})",
                           {{P::qwen35AnePrefillEnabled, true}, {P::a8PrefillEnabled, false},
                            {P::qwen35AnePrefillSequenceLength, QStringLiteral("1024")},
                            {P::qwen35AnePrefillFraction, QStringLiteral("0.1234567")},
                            {P::qwen35AnePrefillSharedFraction, QStringLiteral("1.0")},
                            {P::qwen35AnePrefillTailPaddingMinTokens, QStringLiteral("32")},
                            {P::qwen35AnePrefillCpuFraction, QStringLiteral("0.135")},
                            {P::qwen35AnePrefillGdn, true}}},
        RecommendationCase{"qwen_with_absent_fields",
                           R"({"enabled": false, "gdn_enabled": false, "sequence_length": 2048,
                               "mlp_fraction": 0.1234567, "shared_fraction": 0.5})",
                           {{P::qwen35AnePrefillEnabled, false}, {P::a8PrefillEnabled, true},
                            {P::qwen35AnePrefillFraction, QStringLiteral("0.123457")},
                            {P::qwen35AnePrefillSharedFraction, QStringLiteral("1")},
                            {P::qwen35AnePrefillTailPaddingMinTokens, QStringLiteral("0")},
                            {P::qwen35AnePrefillFusedDown, false}, {P::qwen35AnePrefillGdn, false},
                            {P::qwen35AnePrefillCpuEnabled, false},
                            {P::qwen35AnePrefillCpuFraction, QStringLiteral("0.135")},
                            {P::qwen35AnePrefillCpuThreads, QStringLiteral("8")},
                            {P::qwen35AnePrefillCpuSharedResource, true}}},
        RecommendationCase{"qwen_full",
                           R"({"backend": "qwen", "enabled": true, "gdn_enabled": true, "gdn_fraction": 0.25,
                               "sequence_length": 4096, "tail_padding_min_tokens": 16, "fused_down": true,
                               "cpu_enabled": true, "cpu_fraction": 0.1, "cpu_down_fraction": 0.05,
                               "cpu_gdn_fraction": 0.2, "cpu_threads": 4, "cpu_shared_resource": false})",
                           {{P::a8PrefillEnabled, false}, {P::qwen35AnePrefillSequenceLength, QStringLiteral("4096")},
                            {P::qwen35AnePrefillTailPaddingMinTokens, QStringLiteral("16")},
                            {P::qwen35AnePrefillFusedDown, true}, {P::qwen35AnePrefillGdn, true},
                            {P::qwen35AnePrefillGdnFraction, QStringLiteral("0.25")},
                            {P::qwen35AnePrefillCpuEnabled, true},
                            {P::qwen35AnePrefillCpuFraction, QStringLiteral("0.1")},
                            {P::qwen35AnePrefillCpuDownFraction, QStringLiteral("0.05")},
                            {P::qwen35AnePrefillCpuGdnFraction, QStringLiteral("0.2")},
                            {P::qwen35AnePrefillCpuThreads, QStringLiteral("4")},
                            {P::qwen35AnePrefillCpuSharedResource, false}}}));

// --- Generation defaults and the side-car ---------------------------------------------

TEST_F(ModelSettingsServices, LoadDefaultsFillsTheSamplingFieldsAsAGroup)
{
    // Names just two of the sampling values, so the others show what happens to a field the file
    // does not mention.
    writeModelFile(Fixture::plain, QStringLiteral("generation_config.json"), R"({"temperature": 0.6, "top_p": 0.95})");
    loaded(Fixture::plain);
    // Filled with something first: the defaults replace the group as a whole, so these six must
    // end up empty rather than keep a mix of old and new values.
    for (P field : {P::contextLength, P::topK, P::repetitionPenalty, P::maxTokens, P::minP, P::presencePenalty})
        vm.setValue(field, QStringLiteral("1"));
    vm.setForceSampling(true);
    runTask(vm.loadGenerationDefaults(fixture.client));
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.6"));
    EXPECT_EQ(vm.topP(), QStringLiteral("0.95"));
    for (P field : {P::contextLength, P::topK, P::repetitionPenalty, P::maxTokens, P::minP, P::presencePenalty})
        EXPECT_EQ(vm.value(field), ModelSettingsValue(QString())) << int(field);
    EXPECT_FALSE(vm.forceSampling());
    EXPECT_TRUE(vm.profileDirty());
    EXPECT_FALSE(vm.isLoadingGenerationDefaults());

    writeModelFile(Fixture::plain, QStringLiteral("generation_config.json"), R"({"temperature": 1, "top_k": 20})");
    // The context length comes from max_position_embeddings in this second file, while the
    // sampling values still come from the first. The whole temperature of 1 is again shown as
    // "1.0".
    writeModelFile(Fixture::plain, QStringLiteral("config.json"),
                   R"({"model_type": "llama", "max_position_embeddings": 8192})");
    runTask(vm.loadGenerationDefaults(fixture.client));
    EXPECT_EQ(vm.temperature(), QStringLiteral("1.0"));
    EXPECT_EQ(vm.topK(), QStringLiteral("20"));
    EXPECT_EQ(vm.contextLength(), QStringLiteral("8192"));
}

TEST_F(ModelSettingsServices, LoadDefaultsFailuresKeepTheFields)
{
    loaded(Fixture::plain);
    vm.setTemperature(QStringLiteral("0.9"));
    // The model folder has no generation config, which gives a fixed message of its own.
    runTask(vm.loadGenerationDefaults(fixture.client));
    EXPECT_EQ(vm.lastError(), QStringLiteral("No config defaults found for this model"));
    fixture.server.setFaults(
        {{"GET /admin/api/models/org/plain/generation_config", QJsonObject{{"status", 500}}}});
    runTask(vm.loadGenerationDefaults(fixture.client));
    ASSERT_TRUE(vm.lastError());
    // A server failure must not be reported as missing defaults, since trying again could help in
    // this case.
    EXPECT_NE(*vm.lastError(), QStringLiteral("No config defaults found for this model"));
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.9"));
    EXPECT_FALSE(vm.isLoadingGenerationDefaults());
}

TEST_F(ModelSettingsServices, DefaultsArrivingAfterAModelSwitchAreDropped)
{
    writeModelFile(Fixture::plain, QStringLiteral("generation_config.json"), R"({"temperature": 0.6})");
    loaded(Fixture::plain);
    // Holds the answer back long enough for the load of the other model to finish first.
    fixture.server.setFaults(
        {{"GET /admin/api/models/org/plain/generation_config", QJsonObject{{"delay", 0.3}}}});
    auto pending = vm.loadGenerationDefaults(fixture.client);
    loaded(Fixture::thinker);
    // Forgets everything up to the switch, so the check at the end sees just what was sent while
    // the other model is shown.
    fixture.server.clearRequests();
    runTask(std::move(pending));
    // The 0.6 belongs to the model that was left. Applied here, it would make the profile dirty
    // and be saved into the wrong model.
    EXPECT_EQ(vm.temperature(), QString());
    EXPECT_FALSE(vm.profileDirty());
    EXPECT_FALSE(vm.isLoadingGenerationDefaults());
    spin(1000);  // longer than the autosave delay: nothing is written into the model now shown
    EXPECT_TRUE(fixture.settingsPuts(Fixture::thinker).isEmpty());
}

TEST_F(ModelSettingsServices, TheSidecarImportReloadsKeepingEdits)
{
    loaded(Fixture::qwenAne);
    fixture.server.clearRequests();
    runTask(vm.importPellixSidecar(fixture.client));
    EXPECT_TRUE(fixture.server.requests().isEmpty());  // this model does not name the side-car

    // This model offers the import, but its folder holds no side-car yet, so the request is made
    // and fails. The importing flag must go down all the same.
    loaded(Fixture::plain);
    ASSERT_TRUE(vm.canImportPellixSidecar());
    runTask(vm.importPellixSidecar(fixture.client));
    EXPECT_TRUE(vm.lastError());  // no side-car in the folder
    EXPECT_FALSE(vm.isImportingPellixSidecar());

    writeModelFile(Fixture::plain, QStringLiteral("pellix.json"), R"({"mtp_enabled": true})");
    // The edit is still unsaved when the import starts. The import changes the settings on the
    // server and then reloads, and that reload must bring in the new values without dropping the
    // typed 77.
    vm.editProfile(P::maxTokens, QStringLiteral("77"));
    runTask(vm.importPellixSidecar(fixture.client));
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value(QStringLiteral("mtp_enabled")), true);
    EXPECT_EQ(vm.maxTokens(), QStringLiteral("77"));
    EXPECT_FALSE(vm.isImportingPellixSidecar());
}

}
