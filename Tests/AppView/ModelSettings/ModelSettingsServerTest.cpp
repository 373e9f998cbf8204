// The settings view model against the development server: loading, the
// per-field saves and the autosave, read from what the server received.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClientError.h"
#include "Support/RunTask.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fixture = ModelSettingsServer;
using P = ModelSettingsProperty;
using Field = ModelSettingsScreenVM::Field;

// The model ID goes in as it is, so its own slash stays a separator: org/plain gives
// /admin/api/models/org/plain/settings. With "PUT " in front, the same text is the key under which
// a test slows or refuses the saves of one model.
QString settingsPath(const QString& modelID)
{
    return QStringLiteral("/admin/api/models/") + modelID + QStringLiteral("/settings");
}

// QJsonObject keeps its keys sorted and the compact form has no spaces, so equal objects give
// equal texts. An expected literal must therefore list its keys in alphabetical order, whatever
// order the view model filled them in: enable_thinking comes before is_pinned.
std::string json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

class ModelSettingsServerTest : public ::testing::Test {
protected:
    void loaded(const QString& modelID, bool preservingEdits = false) { loadModel(vm, fixture, modelID, preservingEdits); }

    // Waits until the server has received `count` settings PUTs for the model.
    bool putsArrive(const QString& modelID, int count)
    {
        // The count is a lower bound and says nothing about the answers: a PUT the server is still
        // holding back counts as arrived. Tests that must rule out an extra save check the exact
        // size afterwards.
        return waitUntil([&] { return fixture.settingsPuts(modelID).size() >= count; });
    }

    // The two conditions are waited for in turn, so the dirty flag is read once no autosave is
    // scheduled. When the first wait fails, the second is skipped and the caller's assertion stops
    // the test.
    bool autoSaveSettles()
    {
        return waitUntil([&] { return !vm.isAutoSavePending(); }) && waitUntil([&] { return !vm.profileDirty(); });
    }

    // Declared before the view model so that it is destroyed after it: the server and its client
    // outlive a view model that may still have work under way when a test ends.
    Fixture fixture;
    ModelSettingsScreenVM vm;
};

TEST_F(ModelSettingsServerTest, LoadCopiesStoredSettingsIntoTheirTexts)
{
    // Each value checks one rule of the conversion from stored JSON to screen text: whole numbers
    // in real fields, zero as "off", a value that is not taken over, rounding, and a fraction
    // shown as a percentage.
    fixture.storeSettings(Fixture::qwenAne, R"({
        "temperature": 1, "top_p": 0.7, "top_k": 40, "max_tool_result_tokens": 0, "gpu_power_limit_w": 250,
        "index_cache_freq": 0, "mtp_adaptive_max_depth": 9, "turboquant_kv_bits": 2.5,
        "moe_expert_offload_enabled": true, "moe_expert_offload_resident_fraction": 0.03,
        "qwen35_ane_prefill_cpu_fraction": 0.1234567, "ttl_seconds": 600,
        "chat_template_kwargs": {"enable_thinking": false, "z": 1}, "forced_ct_kwargs": ["z"]})");
    loaded(Fixture::qwenAne);
    EXPECT_EQ(vm.lastError(), std::nullopt);
    // Temperature is a real, so the stored 1 gets its decimal point back; top_k below is a whole
    // number and stays "40".
    EXPECT_EQ(vm.temperature(), "1.0");
    EXPECT_EQ(vm.topP(), "0.7");
    EXPECT_EQ(vm.topK(), "40");
    // A stored limit of 0 switches the limit off. The text then holds 4096 instead of 0, so that
    // switching the limit on again starts from a usable number.
    EXPECT_FALSE(vm.limitToolResults());
    EXPECT_EQ(vm.toolResultLimitTokens(), "4096");
    EXPECT_TRUE(vm.limitGpuPower());
    EXPECT_EQ(vm.gpuPowerLimitWatts(), "250");
    EXPECT_FALSE(vm.indexCacheEnabled());  // 0 is how off is sent
    EXPECT_EQ(vm.indexCacheFreq(), "4");
    // The stored depth of 9 does not reach the text, which stays empty, and the load still reports
    // no error.
    EXPECT_EQ(vm.mtpAdaptiveMaxDepth(), "");
    EXPECT_EQ(vm.turboquantKvBits(), "2.5");
    EXPECT_TRUE(vm.moeExpertOffloadEnabled());
    // The stored 0.03 is shown as 3 percent, while the fraction itself must come back as exactly
    // 0.03 and not as a product with a rounding error.
    EXPECT_EQ(vm.moeExpertOffloadResidentPercent(), "3");
    EXPECT_EQ(vm.moeExpertOffloadResidentFraction(), 0.03);
    // The text has six significant digits: 0.1234567 becomes 0.123457. The profile must still
    // count as unchanged below, so this shortening may not look like an edit.
    EXPECT_EQ(vm.qwen35AnePrefillCpuFraction(), "0.123457");
    EXPECT_EQ(vm.qwen35AnePrefillFraction(), "0.6");  // the model's default fraction
    EXPECT_EQ(vm.ttlSeconds(), "600");
    ASSERT_EQ(vm.chatTemplateEntries().size(), 2);
    // Entry 1 is "z", the name listed in forced_ct_kwargs; enable_thinking comes before it.
    EXPECT_TRUE(vm.chatTemplateEntries()[1].force);
    EXPECT_FALSE(vm.profileDirty());
    // This is the whole model list of the development server, so adding a model to its seed
    // changes the number.
    EXPECT_EQ(vm.allModels().size(), 8);
}

TEST_F(ModelSettingsServerTest, AModelWithoutSettingsGetsTheFallbacks)
{
    // Both values are moved away from their fallbacks first. Without that, a load that forgot to
    // reset a field with nothing stored would pass unnoticed.
    vm.setDeepseekV41CedPrefillEnabled(false);
    vm.setTemperature("0.3");
    loaded(Fixture::plain);
    EXPECT_TRUE(vm.deepseekV41CedPrefillEnabled());
    EXPECT_TRUE(vm.enableThinking());
    EXPECT_EQ(vm.temperature(), "");
    EXPECT_EQ(vm.moeExpertOffloadResidentPercent(), "25");
    // The fallback fraction depends on the model: 0.53 here, 0.6 for qwenAne in the test above.
    EXPECT_EQ(vm.qwen35AnePrefillFraction(), "0.53");
    EXPECT_TRUE(vm.chatTemplateEntries().isEmpty());
}

TEST_F(ModelSettingsServerTest, AFailedLoadKeepsTheValuesAndShowsWhy)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9})");
    loaded(Fixture::plain);
    // The tuning ID belongs to the model being left. It is set here to show that a load drops it
    // even when the load itself then fails.
    vm.setAneTuningID(QStringLiteral("run-1"));
    fixture.server.clearRequests();
    // Faults are keyed by method and path. This one breaks a request in the middle of the load,
    // after the new model ID has been taken but before any value has been applied.
    fixture.server.setFaults({{"GET /admin/api/profile-templates", QJsonObject{{"status", 500}}}});
    loaded(Fixture::qwenAne);
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->contains("500"));
    EXPECT_EQ(vm.aneTuningID(), std::nullopt);
    // After the failure the ID already names the new model, while model() and the texts still
    // belong to the last one that loaded. Code that reads both must expect them to differ.
    EXPECT_EQ(vm.modelID(), Fixture::qwenAne);
    EXPECT_EQ(vm.model()->id, Fixture::plain);
    EXPECT_EQ(vm.temperature(), "0.9");
    // The load asks for the templates before the global settings and gives up at the first
    // failure, so the later request is never made.
    EXPECT_EQ(fixture.countRequests("GET", "/admin/api/global-settings"), 0);

    // A failing adapter list is no error: the load applies with no adapters.
    fixture.server.setFaults({{"GET /admin/api/models/org/qwen-ane/lora-adapters", QJsonObject{{"status", 500}}}});
    // setFaults replaces the earlier set, so the template request works again and the adapter list
    // is the one thing that fails.
    loaded(Fixture::qwenAne);
    EXPECT_EQ(vm.lastError(), std::nullopt);
    EXPECT_EQ(vm.model()->id, Fixture::qwenAne);
    EXPECT_TRUE(vm.loraAdapters().isEmpty());
}

TEST_F(ModelSettingsServerTest, ALoadThatKeepsEditsWaitsWhileThereAreAny)
{
    loaded(Fixture::plain);
    fixture.server.clearRequests();
    // The PUT is held for two seconds so that the edit is still unsaved when the load below is
    // asked for, even if the autosave has started by then.
    fixture.server.setFaults({{"PUT " + settingsPath(Fixture::plain), QJsonObject{{"delay", 2.0}, {"times", 1}}}});
    vm.editProfile(P::maxTokens, QStringLiteral("64"));
    loaded(Fixture::plain, true);
    // No request for the model list means that the load gave way before fetching anything, so
    // there was no answer that could overwrite the typed 64.
    EXPECT_EQ(fixture.countRequests("GET", "/admin/api/models"), 0);
    EXPECT_EQ(vm.maxTokens(), "64");
    EXPECT_TRUE(vm.profileDirty());
}

TEST_F(ModelSettingsServerTest, EditsCloseTogetherMakeOneSaveAfterTheLast)
{
    loaded(Fixture::plain);
    for (const char* text : {"0.5", "0.6", "0.7"}) {
        vm.editProfile(P::temperature, QString::fromLatin1(text));
        // A pause of 250 ms is shorter than the autosave delay, so each edit restarts the wait.
        // The three edits span more time than one pause and still end in a single save.
        spin(250);
    }
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    ASSERT_TRUE(autoSaveSettles());
    // Leaves room for a second, unwanted PUT to arrive before the exact count is taken.
    spin(300);
    const QList<QJsonObject> puts = fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].value("temperature").toDouble(), 0.7);
    // The autosave sends the whole profile: a field with an empty text goes out as an explicit
    // null and is not left out of the body.
    EXPECT_TRUE(puts[0].contains("max_tokens") && puts[0].value("max_tokens").isNull());
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value("temperature").toDouble(), 0.7);
    EXPECT_EQ(vm.temperature(), "0.7");
}

TEST_F(ModelSettingsServerTest, AnEditDuringASaveIsSavedByASecondOne)
{
    loaded(Fixture::plain);
    // The fault holds the first PUT for a second and then is used up, so the second save is
    // answered at normal speed.
    fixture.server.setFaults({{"PUT " + settingsPath(Fixture::plain), QJsonObject{{"delay", 1.0}, {"times", 1}}}});
    vm.editProfile(P::maxTokens, QStringLiteral("100"));
    // The second edit must come after the first PUT has left. Typed earlier, the 200 would fall
    // within the autosave delay and both edits would make one save.
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    vm.editProfile(P::maxTokens, QStringLiteral("200"));
    ASSERT_TRUE(putsArrive(Fixture::plain, 2));
    ASSERT_TRUE(autoSaveSettles());
    const QList<QJsonObject> puts = fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(puts[0].value("max_tokens").toInt(), 100);
    // The answer to the first save carries 100. It must neither overwrite the 200 typed in the
    // meantime nor mark it as saved, otherwise this second body would not exist.
    EXPECT_EQ(puts[1].value("max_tokens").toInt(), 200);
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value("max_tokens").toInt(), 200);
}

TEST_F(ModelSettingsServerTest, AnEditJustBeforeSwitchingModelsGoesToItsOwnModel)
{
    loaded(Fixture::plain);
    vm.editProfile(P::temperature, QStringLiteral("0.25"));
    // Less than the autosave delay, so the save is still waiting when the model changes.
    spin(200);
    loaded(Fixture::qwenAne);
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    // Longer than the autosave delay, so a save wrongly aimed at the model now shown would have
    // arrived before the checks below.
    spin(1200);
    const QList<QJsonObject> toPlain = fixture.settingsPuts(Fixture::plain);
    ASSERT_EQ(toPlain.size(), 1);
    EXPECT_EQ(toPlain[0].value("temperature").toDouble(), 0.25);
    EXPECT_TRUE(fixture.settingsPuts(Fixture::qwenAne).isEmpty());
    EXPECT_EQ(vm.modelID(), Fixture::qwenAne);
    // Nothing is stored for qwenAne, so an empty text shows that the 0.25 was not carried over to
    // it.
    EXPECT_EQ(vm.temperature(), "");
}

TEST_F(ModelSettingsServerTest, InvalidEditsLeftBehindBySwitchingModelsAreReported)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9})");
    loaded(Fixture::plain);
    // The comma makes the text unreadable as a number. The edit cannot be sent when the model
    // changes, and its field disappears with the old model, so the message is all that tells the
    // user.
    vm.editProfile(P::temperature, QStringLiteral("0,9"));
    loaded(Fixture::qwenAne);
    spin(1000);
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());
    EXPECT_TRUE(fixture.settingsPuts(Fixture::qwenAne).isEmpty());
    // The message names the model that was left, since by now the screen shows another one.
    EXPECT_EQ(vm.lastError(), QStringLiteral("Changes to org/plain were not saved: Temperature must be a number."));
}

TEST_F(ModelSettingsServerTest, RevertingBeforeTheDelayWritesNothing)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9})");
    loaded(Fixture::plain);
    vm.editProfile(P::temperature, QStringLiteral("0.1"));
    spin(200);
    // A load that does not keep edits drops the typed text together with its waiting autosave. If
    // the timer survived, it would fire during the spin below.
    loaded(Fixture::plain);
    spin(1200);
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());
    EXPECT_EQ(vm.temperature(), "0.9");
    EXPECT_FALSE(vm.profileDirty());
}

TEST_F(ModelSettingsServerTest, InvalidTextsStopTheSaveWithTheirMessage)
{
    // Stored values that a bad text would clear, and an empty one it would not change.
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9, "max_tokens": 100})");
    // Each text starts like a number or replaces one, so a lenient reader could turn "4k" into 4
    // or an unreadable text into null and wipe the stored value.
    const QList<std::tuple<P, QString, QString>> cases{
        {P::temperature, "0,9", "Temperature must be a number."},
        {P::maxTokens, "4k", "Max Tokens must be a whole number."},
        {P::topP, "abc", "Top P must be a number."},
    };
    for (const auto& [property, text, message] : cases) {
        // Loading again restores the texts and clears lastError. Without that, the wait below
        // would end at once on the message of the previous case.
        loaded(Fixture::plain);
        vm.editProfile(property, text);
        ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); })) << text.toStdString();
        EXPECT_EQ(vm.lastError(), message);
    }
    spin(1000);
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());
}

TEST_F(ModelSettingsServerTest, ValuesWithNoMeaningAreRefusedWithTheirBounds)
{
    struct Refused {
        QString modelID;
        std::function<void(ModelSettingsScreenVM&)> setUp;
        P property;
        QString text;
        QString message;
    };
    const auto none = [](ModelSettingsScreenVM&) {};
    // Both switches are turned on because the worker count is one of the settings for the CPU
    // share. The parameter hides the fixture's vm, so the lambda needs no capture.
    const auto cpuShare = [](ModelSettingsScreenVM& vm) {
        vm.setQwen35AnePrefillEnabled(true);
        vm.setQwen35AnePrefillCpuEnabled(true);
    };
    // The cases sit on both sides of the limits. Max tokens must be at least 1, so 0 is refused as
    // well as -100; a thinking budget is refused below 0; the worker count runs from 0 to 64, so
    // 65 is the first value too large.
    const QList<Refused> cases{
        {Fixture::plain, none, P::contextLength, "-5", "Context Length must be a positive integer."},
        {Fixture::plain, none, P::maxTokens, "-100", "Max Tokens must be a positive integer."},
        {Fixture::plain, none, P::maxTokens, "0", "Max Tokens must be a positive integer."},
        {Fixture::plain, none, P::thinkingBudgetTokens, "-100", "Thinking Budget must be 0 or a positive integer."},
        {Fixture::qwenAne, cpuShare, P::qwen35AnePrefillCpuThreads, "-3", "CPU worker count must be between 0 and 64."},
        {Fixture::qwenAne, cpuShare, P::qwen35AnePrefillCpuThreads, "65", "CPU worker count must be between 0 and 64."},
    };
    for (const Refused& c : cases) {
        loaded(c.modelID);
        c.setUp(vm);
        vm.editProfile(c.property, c.text);
        ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); })) << c.text.toStdString();
        EXPECT_EQ(vm.lastError(), c.message) << c.text.toStdString();
    }
    spin(1000);
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());
    EXPECT_TRUE(fixture.settingsPuts(Fixture::qwenAne).isEmpty());

    // Zero workers and a zero thinking budget mean something, and are sent.
    loaded(Fixture::qwenAne);
    // The load has reset the switches, so they are set again before the worker count is typed.
    cpuShare(vm);
    vm.editProfile(P::qwen35AnePrefillCpuThreads, QStringLiteral("0"));
    vm.editProfile(P::thinkingBudgetTokens, QStringLiteral("0"));
    ASSERT_TRUE(putsArrive(Fixture::qwenAne, 1));
    // Both edits were made without a pause, so the first PUT already carries both zeros. They are
    // sent as numbers, not treated as an empty setting.
    EXPECT_EQ(fixture.settingsPuts(Fixture::qwenAne).first().value("qwen35_ane_prefill_cpu_threads"), 0);
    EXPECT_EQ(fixture.settingsPuts(Fixture::qwenAne).first().value("thinking_budget_tokens"), 0);
}

TEST_F(ModelSettingsServerTest, AnEmptiedSettingTheServerKeepsComesBackWithAMessage)
{
    fixture.storeSettings(Fixture::plain, R"({"dflash_enabled": true, "dflash_draft_window_size": 4096,
                                             "vlm_mtp_enabled": true, "vlm_mtp_draft_model": "org/drafter"})");
    loaded(Fixture::plain);
    // Both texts are emptied in one go so that one save and one message cover them.
    vm.editProfile(P::dflashDraftWindowSize, QString());
    vm.editProfile(P::vlmMtpDraftModel, QString());
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    // An emptied window size is left out of the body instead of being sent as null, unlike the
    // emptied max_tokens in the test of edits close together. The server therefore keeps its 4096.
    EXPECT_FALSE(fixture.settingsPuts(Fixture::plain).first().contains("dflash_draft_window_size"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    // The answer to the save is compared with what was sent: where the server still holds a value,
    // the text goes back to it, and the message lists each such field by its label.
    EXPECT_EQ(vm.dflashDraftWindowSize(), "4096");
    EXPECT_EQ(vm.vlmMtpDraftModel(), "org/drafter");
    EXPECT_EQ(vm.lastError(),
              QStringLiteral("The server kept its stored value for Draft Window Size, VLM Draft Model."));
}

TEST_F(ModelSettingsServerTest, AWholeRealTypedAsAKeywordValueStaysARealOnTheWire)
{
    loaded(Fixture::plain);
    vm.addKwarg(ChatTemplateKwargEntryKind::custom);
    // The list is a copy, so changing an entry has no effect until the whole list is set again
    // below. Entry 0 is the one just added, as this model starts without keywords.
    QList<ChatTemplateKwargEntry> entries = vm.chatTemplateEntries();
    entries[0].customKey = QStringLiteral("k");
    entries[0].value = QStringLiteral("5.0");
    vm.setChatTemplateEntries(entries);
    vm.editProfile(P::temperature, QStringLiteral("2"));
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    // The raw text is needed here, because parsed JSON would no longer tell 5.0 from 5. The same
    // PUT must carry the keyword and the temperature.
    const QByteArray sent = fixture.settingsPutTexts(Fixture::plain).first();
    EXPECT_TRUE(sent.contains(R"("chat_template_kwargs":{"k":5.0})")) << sent.toStdString();
    EXPECT_TRUE(sent.contains(R"("temperature":2.0)")) << sent.toStdString();
}

TEST_F(ModelSettingsServerTest, AppliedPresetsKeepTheirWholeRealsAsReals)
{
    loaded(Fixture::plain);
    // The preset holds one real and one whole number on purpose: 0.0 must stay a real and 1 must
    // not become 1.0.
    const PresetEntry deterministic{QStringLiteral("deterministic"), QStringLiteral("Deterministic"), std::nullopt,
                                    {{QStringLiteral("temperature"), AnyCodable(0.0)}, {QStringLiteral("top_k"), AnyCodable(1)}}};
    runTask(vm.applyPreset(deterministic, fixture.client));
    QList<QByteArray> sent;
    // Applying a preset creates a profile on the server, so its settings are found in the body of
    // the POST and not in a settings PUT.
    for (const QJsonValue& entry : fixture.server.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value("path").toString().endsWith(QLatin1String("/profiles")) && request.value("method") == "POST")
            sent.append(request.value("body").toString().toUtf8());
    }
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains(R"("settings":{"temperature":0.0,"top_k":1})")) << sent[0].toStdString();
    // The real also keeps its decimal point on the way back into the text.
    EXPECT_EQ(vm.temperature(), "0.0");
}

TEST_F(ModelSettingsServerTest, AnAutosaveReloadKeepsAPerFieldTextTypedButNotSaved)
{
    fixture.storeSettings(Fixture::plain, R"({"model_alias": "old", "temperature": 0.5})");
    loaded(Fixture::plain);
    vm.setAlias(QStringLiteral("new"));  // typed, Return not pressed yet
    // Temperature belongs to the autosaved profile, the alias to the fields saved one at a time.
    // Saving the first must not send or discard the second.
    vm.editProfile(P::temperature, QStringLiteral("0.6"));
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    ASSERT_TRUE(autoSaveSettles());
    // The server still has "old" here. The reload takes over what is stored, except for the alias,
    // whose text differs from the loaded one and has not been committed.
    loaded(Fixture::plain, true);
    EXPECT_EQ(vm.alias(), "new");
    EXPECT_TRUE(vm.hasUncommittedText(Field::alias));
    // Committing sends the alias and makes it the new baseline, so the text no longer counts as
    // uncommitted.
    runTask(vm.commitText(Field::alias, fixture.client));
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value("model_alias").toString(), "new");
    EXPECT_FALSE(vm.hasUncommittedText(Field::alias));
    // A reload that does not keep edits takes the server's text.
    vm.setAlias(QStringLiteral("newer"));
    loaded(Fixture::plain);
    EXPECT_EQ(vm.alias(), "new");
}

TEST_F(ModelSettingsServerTest, EditsBeforeTheFirstLoadAreSavedOnceItHasABaseline)
{
    fixture.storeSettings(Fixture::plain, R"({"max_tokens": 77})");
    // No model has been loaded yet, so there is nothing to compare the edit with and nowhere to
    // send it. It is kept until the load supplies both.
    vm.editProfile(P::temperature, QStringLiteral("0.4"));
    loaded(Fixture::plain);
    EXPECT_EQ(vm.temperature(), "0.4");
    EXPECT_EQ(vm.maxTokens(), "77");
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    ASSERT_TRUE(autoSaveSettles());
    const QJsonObject stored = fixture.storedSettings(Fixture::plain);
    EXPECT_EQ(stored.value("temperature").toDouble(), 0.4);
    // The autosave writes the whole profile with null for empty texts. Had it run before the
    // stored values were known, it would have erased the 77.
    EXPECT_EQ(stored.value("max_tokens").toInt(), 77);
}

TEST_F(ModelSettingsServerTest, ARefusedSaveRevertsToTheServerAndAFailingServerKeepsTheEdits)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9})");
    loaded(Fixture::plain);
    const QString put = "PUT " + settingsPath(Fixture::plain);

    // A 503 says nothing about the value itself, so the edit stays in the field and stays dirty.
    // The fault applies once.
    fixture.server.setFaults({{put, QJsonObject{{"status", 503}, {"times", 1}}}});
    vm.editProfile(P::temperature, QStringLiteral("0.2"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_TRUE(vm.lastError()->contains("503"));
    EXPECT_EQ(vm.temperature(), "0.2");
    EXPECT_TRUE(vm.profileDirty());

    // Cleared so that the next wait ends on the new message and not on the one about the 503.
    vm.setLastError(std::nullopt);
    fixture.server.setFaults({{put, QJsonObject{{"status", 422}, {"body", QJsonObject{{"detail", "no"}}}, {"times", 1}}}});
    vm.editProfile(P::temperature, QStringLiteral("0.3"));
    ASSERT_TRUE(waitUntil([&] { return vm.lastError().has_value(); }));
    EXPECT_TRUE(vm.lastError()->contains("422"));
    // A 422 means the server refuses the value, so keeping it would fail again. The text goes back
    // to the stored 0.9, past both 0.2 and 0.3, neither of which was ever stored.
    EXPECT_EQ(vm.temperature(), "0.9");
    EXPECT_FALSE(vm.profileDirty());
}

TEST_F(ModelSettingsServerTest, OfTwoOverlappingLoadsOnlyTheLaterApplies)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.1})");
    fixture.storeSettings(Fixture::qwenAne, R"({"temperature": 0.2})");
    // The delay applies to one request, the model list of the first load. The second load gets its
    // list at once and overtakes it.
    fixture.server.setFaults({{"GET /admin/api/models", QJsonObject{{"delay", 0.6}, {"times", 1}}}});
    auto first = vm.load(Fixture::plain, fixture.client, false);
    auto second = vm.load(Fixture::qwenAne, fixture.client, false);
    runTask(std::move(second));
    // The older load finishes last, with the values of the other model in hand. It must notice
    // that a newer load has begun and drop them, or the temperature would read 0.1.
    runTask(std::move(first));
    EXPECT_EQ(vm.modelID(), Fixture::qwenAne);
    EXPECT_EQ(vm.model()->id, Fixture::qwenAne);
    EXPECT_EQ(vm.temperature(), "0.2");
}

TEST_F(ModelSettingsServerTest, AModelGoneFromTheListShowsAnErrorAndSavesNothing)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.9, "model_alias": "p"})");
    loaded(Fixture::plain);
    // The list arrives without this ID. That is an error of its own, and unlike a failed load it
    // empties the fields, since the old values belong to another model.
    loaded(QStringLiteral("org/missing"));
    EXPECT_EQ(vm.lastError(), QStringLiteral("This model is no longer on the server."));
    EXPECT_FALSE(vm.model());
    EXPECT_EQ(vm.temperature(), "");
    EXPECT_EQ(vm.alias(), "");
    vm.editProfile(P::temperature, QStringLiteral("0.5"));
    vm.setAlias(QStringLiteral("other"));
    // The profile edit and the direct field save take different ways to the server, so both are
    // tried while no model is loaded.
    runTask(vm.save(Field::alias, fixture.client));
    spin(1100);
    EXPECT_TRUE(fixture.settingsPuts(QStringLiteral("org/missing")).isEmpty());
}

TEST_F(ModelSettingsServerTest, UntouchedKeywordsAndForcedNamesAreWrittenBackAsStored)
{
    // The strings "42" and "true" look like a number and a boolean, one value is nested, and
    // "orphan" is a forced name without a keyword. Each would be altered or lost if the stored
    // data were rebuilt from the texts on screen.
    fixture.storeSettings(Fixture::plain, R"({"chat_template_kwargs": {"nested": {"a": [1, "x"]}, "count": "42",
        "flag": "true"}, "forced_ct_kwargs": ["count", "orphan"]})");
    loaded(Fixture::plain);
    // The edit touches another field, yet the save sends the keywords along, which is where an
    // unwanted conversion would show.
    vm.editProfile(P::temperature, QStringLiteral("0.5"));
    ASSERT_TRUE(putsArrive(Fixture::plain, 1));
    const QJsonObject body = fixture.settingsPuts(Fixture::plain).first();
    EXPECT_EQ(json(body.value("chat_template_kwargs").toObject()), R"({"count":"42","flag":"true","nested":{"a":[1,"x"]}})");
    EXPECT_EQ(QJsonDocument(body.value("forced_ct_kwargs").toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"(["count","orphan"])");
}

struct FieldCase {
    // Becomes the last part of the test name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    // Held by reference, so the string given here must outlive the case.
    const QString& model;
    std::function<void(ModelSettingsScreenVM&)> edit;
    Field field;
    const char* body;     // the PUT body, or nullptr when nothing is sent
    const char* message;  // lastError afterwards, or nullptr for none
};

// GoogleTest finds this overload through the namespace of its argument and uses it in failure
// messages; otherwise it would print the bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldSave : public ModelSettingsServerTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldSave, SendsItsOnePatch)
{
    const FieldCase& c = GetParam();
    loaded(c.model);
    c.edit(vm);
    // The setter changes only the view model; the save builds the patch for this field and the
    // task is run to its end, so the counts below are final.
    runTask(vm.save(c.field, fixture.client));
    const QList<QJsonObject> puts = fixture.settingsPuts(c.model);
    if (c.body) {
        // Comparing the whole text also catches extra keys: a field save may not carry other
        // settings that happen to be on screen.
        ASSERT_EQ(puts.size(), 1);
        EXPECT_EQ(json(puts[0]), c.body);
    } else {
        EXPECT_TRUE(puts.isEmpty());
    }
    EXPECT_EQ(vm.lastError(), c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt);
}

// A patch usually has one key. Exceptions are the helper, whose node and layers go out together,
// and the thinker model, where enable_thinking is sent as null as well. Texts are converted first:
// "+600" becomes 600, an emptied TTL 0, " 12.5 " the number 12.5 and a blank length null. A value
// that cannot be used is refused with a message, while a setting the model does not support is
// skipped without one.
INSTANTIATE_TEST_SUITE_P(
    ModelSettings, FieldSave,
    ::testing::Values(
        FieldCase{"alias_cleared", Fixture::plain, [](auto& vm) { vm.setAlias(""); }, Field::alias,
                  R"({"model_alias":null})", nullptr},
        FieldCase{"alias_blanks_kept", Fixture::plain, [](auto& vm) { vm.setAlias("   "); }, Field::alias,
                  R"({"model_alias":"   "})", nullptr},
        FieldCase{"pinned_with_forced_thinking", Fixture::thinker, [](auto& vm) { vm.setIsPinned(true); },
                  Field::isPinned, R"({"enable_thinking":null,"is_pinned":true})", nullptr},
        FieldCase{"type_override", Fixture::plain, [](auto& vm) { vm.setModelTypeOverride("vlm"); },
                  Field::modelTypeOverride, R"({"model_type_override":"vlm"})", nullptr},
        FieldCase{"favorite", Fixture::plain, [](auto& vm) { vm.setIsFavorite(true); }, Field::isFavorite,
                  R"({"is_favorite":true})", nullptr},
        FieldCase{"remote_code", Fixture::plain, [](auto& vm) { vm.setTrustRemoteCode(true); },
                  Field::trustRemoteCode, R"({"trust_remote_code":true})", nullptr},
        FieldCase{"float16", Fixture::plain, [](auto& vm) { vm.setActivationFp16Enabled(true); },
                  Field::activationFp16Enabled, R"({"activation_fp16_enabled":true})", nullptr},
        FieldCase{"float16_on_diffusion", Fixture::diffusion, [](auto& vm) { vm.setActivationFp16Enabled(true); },
                  Field::activationFp16Enabled, nullptr, nullptr},
        FieldCase{"audio_input", Fixture::embedder, [](auto& vm) { vm.setEmbeddingAudioEnabled(true); },
                  Field::embeddingAudioEnabled, R"({"embedding_audio_enabled":true})", nullptr},
        FieldCase{"ttl_signed", Fixture::plain, [](auto& vm) { vm.setTtlSeconds("+600"); }, Field::ttlSeconds,
                  R"({"ttl_seconds":600})", nullptr},
        FieldCase{"ttl_cleared", Fixture::plain, [](auto& vm) { vm.setTtlSeconds(""); }, Field::ttlSeconds,
                  R"({"ttl_seconds":0})", nullptr},
        FieldCase{"ttl_not_a_number", Fixture::plain, [](auto& vm) { vm.setTtlSeconds("10 min"); }, Field::ttlSeconds,
                  nullptr, "The TTL was not changed: enter a whole number of seconds."},
        FieldCase{"audio_length", Fixture::embedder, [](auto& vm) { vm.setEmbeddingAudioMaxSeconds(" 12.5 "); },
                  Field::embeddingAudioMaxSeconds, R"({"embedding_audio_max_seconds":12.5})", nullptr},
        FieldCase{"audio_length_blank", Fixture::embedder, [](auto& vm) { vm.setEmbeddingAudioMaxSeconds("  "); },
                  Field::embeddingAudioMaxSeconds, R"({"embedding_audio_max_seconds":null})", nullptr},
        FieldCase{"audio_length_zero", Fixture::embedder, [](auto& vm) { vm.setEmbeddingAudioMaxSeconds("0"); },
                  Field::embeddingAudioMaxSeconds, nullptr, "Max audio length must be a positive number of seconds."},
        FieldCase{"helper_cleared", Fixture::deepseek, [](auto& vm) { vm.setPrefillHelperNodeID(""); },
                  Field::prefillHelper, R"({"prefill_helper_layers":null,"prefill_helper_node_id":null})", nullptr},
        FieldCase{"helper_automatic_layers", Fixture::deepseek,
                  [](auto& vm) { vm.setPrefillHelperNodeID("mac-1"); }, Field::prefillHelper,
                  R"({"prefill_helper_layers":null,"prefill_helper_node_id":"mac-1"})", nullptr},
        FieldCase{"helper_unsupported", Fixture::plain, [](auto& vm) { vm.setPrefillHelperNodeID("mac-1"); },
                  Field::prefillHelper, nullptr, nullptr},
        FieldCase{"engram_offload", Fixture::deepseek, [](auto& vm) { vm.setSsdNgramOffload(true); },
                  Field::ssdNgramOffload, R"({"deepseek_v41_engram_ssd_offload":true})", nullptr},
        FieldCase{"ced_prefill", Fixture::deepseek, [](auto& vm) { vm.setDeepseekV41CedPrefillEnabled(false); },
                  Field::deepseekV41CedPrefillEnabled, R"({"deepseek_v41_ced_prefill_enabled":false})", nullptr},
        FieldCase{"wide_projection_not_qwen4", Fixture::deepseek, [](auto& vm) { vm.setQwen4GdnDecodeWideProj(true); },
                  Field::qwen4GdnDecodeWideProj, nullptr, nullptr},
        FieldCase{"engine_on_diffusion", Fixture::diffusion, [](auto& vm) { vm.setExternalEngine("llama-b"); },
                  Field::externalEngine, nullptr, nullptr},
        FieldCase{"alias_on_diffusion", Fixture::diffusion, [](auto& vm) { vm.setAlias("d"); }, Field::alias,
                  R"({"model_alias":"d"})", nullptr},
        FieldCase{"engine_back_to_built_in", Fixture::gguf, [](auto& vm) { vm.setExternalEngine(""); },
                  Field::externalEngine, R"({"external_engine":null})", nullptr}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(ModelSettingsServerTest, ATtlThatIsNoNumberPutsTheLoadedValueBack)
{
    fixture.storeSettings(Fixture::plain, R"({"ttl_seconds": 300})");
    loaded(Fixture::plain);
    vm.setTtlSeconds(QStringLiteral("10 min"));
    runTask(vm.save(Field::ttlSeconds, fixture.client));
    // The unreadable text does not stay in the field: it returns to the loaded 300, so the screen
    // agrees with the server again.
    EXPECT_EQ(vm.ttlSeconds(), "300");
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value("ttl_seconds").toInt(), 300);
}

TEST_F(ModelSettingsServerTest, FieldSavesGoOutInOrderWithTheLatestValue)
{
    loaded(Fixture::plain);
    // Holding the first PUT for half a second makes the two alias saves queue up behind it.
    fixture.server.setFaults({{"PUT " + settingsPath(Fixture::plain), QJsonObject{{"delay", 0.5}, {"times", 1}}}});
    vm.setIsPinned(true);
    auto first = vm.save(Field::isPinned, fixture.client);
    vm.setAlias(QStringLiteral("a"));
    auto second = vm.save(Field::alias, fixture.client);
    // The alias changes while its first save is still waiting. That save reads the text when its
    // turn comes, so it already sends "ab".
    vm.setAlias(QStringLiteral("ab"));
    auto third = vm.save(Field::alias, fixture.client);
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    const QList<QJsonObject> puts = fixture.settingsPuts(Fixture::plain);
    // Two PUTs for three saves: the last one finds its value already saved and sends nothing.
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(json(puts[0]), R"({"is_pinned":true})");
    EXPECT_EQ(json(puts[1]), R"({"model_alias":"ab"})");
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value("model_alias").toString(), "ab");
}

TEST_F(ModelSettingsServerTest, ARefusedFieldSaveReloadsAndThenShowsTheError)
{
    fixture.storeSettings(Fixture::plain, R"({"is_favorite": false})");
    loaded(Fixture::plain);
    // Removes the requests of the first load, so that the single GET counted below is the reload
    // caused by the refusal.
    fixture.server.clearRequests();
    fixture.server.setFaults({{"PUT " + settingsPath(Fixture::plain), QJsonObject{{"status", 400}, {"times", 1}}}});
    vm.setIsFavorite(true);
    runTask(vm.save(Field::isFavorite, fixture.client));
    EXPECT_EQ(fixture.countRequests("GET", "/admin/api/models"), 1);
    EXPECT_FALSE(vm.isFavorite());
    // A load clears lastError, so the refusal has to be set after the reload; in the other order
    // the user would see the switch flip back without a reason.
    ASSERT_TRUE(vm.lastError());
    EXPECT_TRUE(vm.lastError()->contains("400"));
}

TEST_F(ModelSettingsServerTest, TheServerRefusesWrongKindsAndStoresNothing)
{
    fixture.storeSettings(Fixture::plain, R"({"temperature": 0.5})");
    // One wrong kind and one valid value, to show that the server checks the whole patch before it
    // stores any of it.
    AnyCodable::Map wrong{{"temperature", AnyCodable("hot")}, {"max_tokens", AnyCodable(10)}};
    std::exception_ptr failure;
    try {
        runTask(fixture.client->updateModelSettings(Fixture::plain, wrong));
    } catch (...) {
        // The exception is kept as a pointer because vornDescription takes it in that form, and so
        // that a call which does not throw fails at the assertion below.
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_TRUE(vornDescription(failure).contains("temperature must be a number"));
    const QJsonObject stored = fixture.storedSettings(Fixture::plain);
    EXPECT_EQ(stored.value("temperature").toDouble(), 0.5);
    // The valid max_tokens must be missing too, as a half-applied patch would leave the settings
    // in a state nobody asked for.
    EXPECT_FALSE(stored.contains("max_tokens"));
}

TEST_F(ModelSettingsServerTest, GenerationConfigIsMissingForAModelWithoutOne)
{
    std::exception_ptr failure;
    try {
        runTask(fixture.client->getGenerationConfig(Fixture::plain));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    // A missing configuration reaches the caller as an exception with the status in its text, not
    // as an empty result.
    EXPECT_TRUE(vornDescription(failure).contains("404"));
}

}
