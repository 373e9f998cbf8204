// Profile, template and wholesale apply flows of the settings view model
// against the development server, read back from the server and the view model.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "ModelSettingsTestSupport.h"
#include "Net/DTO/ProfileListResponse.h"
#include "Net/DTO/TemplateListResponse.h"
#include "Support/RunTask.h"

#include <gtest/gtest.h>

namespace {

using Fixture = ModelSettingsServer;
using P = ModelSettingsProperty;
using State = ActiveProfileState;

class ModelSettingsProfiles : public ::testing::Test {
protected:
    // Loading the model here already causes traffic, so tests that count requests clear the log
    // first.
    void SetUp() override { loadModel(vm, fixture, Fixture::plain); }

    // These two helpers ask the server afresh on each call, so what they return does not depend on
    // the lists the view model holds.
    QList<ProfileDTO> serverTemplates() { return runTask(fixture.client->listProfileTemplates()).templates; }
    QList<ProfileDTO> serverProfiles() { return runTask(fixture.client->listModelProfiles(Fixture::plain)).profiles; }

    // Returns a copy of the first profile with this display name, or nothing. Display names need
    // not be unique, so a test that saves the same one twice has to count matches instead.
    static std::optional<ProfileDTO> shownAs(const QList<ProfileDTO>& list, const QString& displayName)
    {
        for (const ProfileDTO& profile : list) {
            if (profile.displayName == displayName)
                return profile;
        }
        return std::nullopt;
    }

    int posts(const QString& path) { return fixture.countRequests(QStringLiteral("POST"), path); }
    QString modelPath(const QString& rest) { return QStringLiteral("/admin/api/models/") + Fixture::plain + rest; }

    // Declared before the view model so that it is destroyed after it: the server and client
    // outlive the object the tests drive with them.
    Fixture fixture;
    ModelSettingsScreenVM vm;
};

TEST_F(ModelSettingsProfiles, SavingTheWorkingSettingsAsAGlobalProfileAppliesAndFollowsIt)
{
    vm.editProfile(P::temperature, QStringLiteral("0.3"));
    // The edit alone has no active profile behind it, so the suggestion is the numbered default
    // and not a copy name.
    EXPECT_EQ(vm.suggestSaveAsName(), QStringLiteral("profile-1"));
    // The surrounding blanks and the newline are trimmed before saving, which is why the profile
    // is then found as "Fast".
    runTask(vm.saveWorkingAs(ProfileScope::global, QStringLiteral("  Fast\n"), fixture.client));

    const std::optional<ProfileDTO> fast = shownAs(serverTemplates(), QStringLiteral("Fast"));
    ASSERT_TRUE(fast);
    // The identity is generated and not derived from the display name: "u-" followed by 28 more
    // characters, 30 in all.
    EXPECT_TRUE(fast->name.startsWith(QLatin1String("u-")));
    EXPECT_EQ(fast->name.size(), 30);
    ASSERT_TRUE(fast->settings);
    EXPECT_EQ(fast->settings->value(QStringLiteral("temperature")), AnyCodable(0.3));
    // The value is read from the model's stored settings as well as from the template, since
    // saving under global scope must also apply the new template to the model.
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value(QStringLiteral("temperature")).toDouble(), 0.3);

    EXPECT_EQ(vm.lastError(), std::nullopt);
    // The active state carries the generated identity, while the display state below carries the
    // name the user typed.
    EXPECT_EQ(vm.activeProfileState(), State::namedProfile(ProfileScope::global, fast->name));
    EXPECT_EQ(vm.displayProfileState(), State::namedProfile(ProfileScope::global, QStringLiteral("Fast")));
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.3"));

    // Editing on from it suggests a copy of it.
    vm.editProfile(P::temperature, QStringLiteral("0.4"));
    // Only the case is compared: after the edit the state is working, and the next check shows
    // that it still knows "Fast" as its base.
    EXPECT_EQ(vm.activeProfileState().state, State::Case::working);
    EXPECT_EQ(vm.suggestSaveAsName(), QStringLiteral("Fast-copy"));

    // The same display name saved twice makes two profiles.
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Twin"), fixture.client));
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Twin"), fixture.client));
    const QList<ProfileDTO> profiles = serverProfiles();
    EXPECT_EQ(std::count_if(profiles.cbegin(), profiles.cend(),
                            [](const ProfileDTO& p) { return p.displayName == QLatin1String("Twin"); }),
              2);
}

TEST_F(ModelSettingsProfiles, SaveAsStopsBeforeAnyRequestForABlankNameOrInvalidSettings)
{
    // Drops the requests made while the model was loaded, so that the zero counts at the end cover
    // this test's own calls only.
    fixture.server.clearRequests();
    runTask(vm.saveWorkingAs(ProfileScope::global, QStringLiteral(" \n\t"), fixture.client));
    // A blank name is ignored silently: nothing is sent and no error is set.
    EXPECT_EQ(vm.lastError(), std::nullopt);
    // Preset scope cannot be saved to, even with a usable name; the template count below covers
    // this call too.
    runTask(vm.saveWorkingAs(ProfileScope::preset, QStringLiteral("Preset"), fixture.client));
    vm.setLimitGpuPower(true);
    // One watt above the upper bound of 1000, so validation has to stop the save before the
    // profile is created.
    vm.setGpuPowerLimitWatts(QStringLiteral("1001"));
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Hot"), fixture.client));
    EXPECT_EQ(vm.lastError(), QStringLiteral("GPU power limit must be between 2 and 1000 W."));
    EXPECT_EQ(posts(QStringLiteral("/admin/api/profile-templates")), 0);
    EXPECT_EQ(posts(modelPath(QStringLiteral("/profiles"))), 0);
}

TEST_F(ModelSettingsProfiles, ApplyingAChipShowsABuiltInTemplateAsAPreset)
{
    fixture.server.clearRequests();
    // Applying under preset scope sends nothing at all. The same template has to be applied under
    // global scope, as the next call does.
    runTask(vm.applyChip(ProfileScope::preset, QStringLiteral("coding"), fixture.client));
    EXPECT_TRUE(fixture.server.requests().isEmpty());

    runTask(vm.applyChip(ProfileScope::global, QStringLiteral("coding"), fixture.client));
    // Although applied as global, the template shows under preset scope, so code that compares
    // scopes must not expect the one it passed in.
    EXPECT_EQ(vm.activeProfileState(), State::namedProfile(ProfileScope::preset, QStringLiteral("coding")));
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.2"));
    EXPECT_EQ(vm.topP(), QStringLiteral("0.9"));
}

TEST_F(ModelSettingsProfiles, UpdatingTheActiveTemplateAppliesItAgain)
{
    runTask(vm.saveWorkingAs(ProfileScope::global, QStringLiteral("Mine"), fixture.client));
    // The identity is generated on saving, so it has to be read back from the view model before it
    // can be used in calls and paths.
    const QString identity = vm.activeProfileName().value_or(QString());
    // This edit gives the working settings a value the saved template lacks, so the update has
    // something to write.
    vm.editProfile(P::topK, QStringLiteral("7"));
    fixture.server.clearRequests();
    runTask(vm.updateProfileWithWorking(ProfileScope::global, identity, fixture.client));

    // The template is active on this model, so updating it must be followed by exactly one apply;
    // without that the state would not return to the named profile.
    EXPECT_EQ(posts(modelPath(QStringLiteral("/profile-templates/") + identity + QStringLiteral("/apply"))), 1);
    // The text "7" from the edit is stored as an integer, not as a string.
    EXPECT_EQ(shownAs(serverTemplates(), QStringLiteral("Mine"))->settings->value(QStringLiteral("top_k")), AnyCodable(7));
    EXPECT_EQ(vm.topK(), QStringLiteral("7"));
    EXPECT_EQ(vm.activeProfileState(), State::namedProfile(ProfileScope::global, identity));

    // A profile that is not the active one is updated without an apply.
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Other"), fixture.client));
    // Saving "Other" made it the active profile. Applying the template again moves the active name
    // away, which sets up the case of updating an inactive profile.
    runTask(vm.applyChip(ProfileScope::global, identity, fixture.client));
    const QString other = shownAs(serverProfiles(), QStringLiteral("Other"))->name;
    fixture.server.clearRequests();
    runTask(vm.updateProfileWithWorking(ProfileScope::model, other, fixture.client));
    EXPECT_EQ(posts(modelPath(QStringLiteral("/profiles/") + other + QStringLiteral("/apply"))), 0);
}

TEST_F(ModelSettingsProfiles, RenamesChangeOnlyTheDisplayNameAndExposeShowsAModel)
{
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Draft"), fixture.client));
    const QString identity = vm.activeProfileName().value_or(QString());
    // A rename addresses the profile by identity and changes the display name alone, so the active
    // name still matches afterwards and needs no update.
    runTask(vm.renameModelProfile(identity, QStringLiteral("Final"), fixture.client));
    EXPECT_EQ(vm.profileDisplayName(ProfileScope::model, identity), QStringLiteral("Final"));
    EXPECT_EQ(vm.activeProfileName(), identity);

    runTask(vm.setExposeAsModel(identity, true, fixture.client));
    EXPECT_EQ(shownAs(serverProfiles(), QStringLiteral("Final"))->exposeAsModel, true);

    // The same check for templates: saving under global scope makes the new template active, so
    // its identity can be read from the view model.
    runTask(vm.saveWorkingAs(ProfileScope::global, QStringLiteral("Shared"), fixture.client));
    const QString shared = vm.activeProfileName().value_or(QString());
    runTask(vm.renameTemplate(shared, QStringLiteral("Team"), fixture.client));
    EXPECT_EQ(vm.profileDisplayName(ProfileScope::global, shared), QStringLiteral("Team"));
    EXPECT_EQ(vm.lastError(), std::nullopt);
}

TEST_F(ModelSettingsProfiles, AFailedApplyKeepsTheEditsAndNamesTheError)
{
    vm.editProfile(P::maxTokens, QStringLiteral("99"));
    // The pattern matches paths below profiles/, not the creation request that goes to profiles
    // itself. Creation therefore succeeds and only the apply that follows gets the 500.
    fixture.server.setFaults({{"POST /admin/api/models/org/plain/profiles/*", QJsonObject{{"status", 500}}}});
    runTask(vm.saveWorkingAs(ProfileScope::model, QStringLiteral("Kept"), fixture.client));
    EXPECT_TRUE(vm.lastError());
    EXPECT_EQ(vm.maxTokens(), QStringLiteral("99"));
    // The profile made before the failure stays on the server; the failed apply does not roll it
    // back.
    EXPECT_TRUE(shownAs(serverProfiles(), QStringLiteral("Kept")));
}

// Every call gives the same name, display name and description, so two presets built here stand
// for one preset whose settings have changed.
PresetEntry preset(AnyCodable::Map settings)
{
    PresetEntry entry;
    entry.name = QStringLiteral("fast-draft");
    entry.displayName = QStringLiteral("Fast draft");
    entry.description = QStringLiteral("Short answers");
    entry.settings = std::move(settings);
    return entry;
}

TEST_F(ModelSettingsProfiles, ApplyingAPresetMakesItsProfileAndAppliesThePresetsCurrentSettings)
{
    runTask(vm.applyPreset(preset({{QStringLiteral("max_tokens"), 512}}), fixture.client));
    EXPECT_EQ(vm.maxTokens(), QStringLiteral("512"));
    // A preset applies through a model profile whose identity is the preset's own name, not a
    // generated one. That fixed name lets a later apply find the same profile again.
    EXPECT_EQ(vm.activeProfileState(), State::namedProfile(ProfileScope::model, QStringLiteral("fast-draft")));
    const std::optional<ProfileDTO> made = shownAs(serverProfiles(), QStringLiteral("Fast draft"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->description, QStringLiteral("Short answers"));

    // After a bundle refresh the preset holds other settings: those are what Apply writes.
    fixture.server.clearRequests();
    runTask(vm.applyPreset(preset({{QStringLiteral("max_tokens"), 256}}), fixture.client));
    // The profile from the first apply is reused, so no second one is created. The value must
    // still go from 512 to 256, which shows that the preset's settings win over those stored in
    // the profile.
    EXPECT_EQ(posts(modelPath(QStringLiteral("/profiles"))), 0);
    EXPECT_EQ(vm.maxTokens(), QStringLiteral("256"));
    EXPECT_EQ(fixture.storedSettings(Fixture::plain).value(QStringLiteral("max_tokens")).toInt(), 256);
}

// --- Wholesale apply flows ------------------------------------------------------

TEST_F(ModelSettingsProfiles, OptimalCandidatesApplyAndShowWhatWasAppliedAndSkipped)
{
    runTask(vm.loadOptimalCandidates(fixture.client));
    ASSERT_TRUE(vm.applyOutcome());
    // The outcome's kind tells which part is filled: the candidates at this stage, the result once
    // one of them has been applied.
    EXPECT_EQ(vm.applyOutcome()->kind, SettingsApplyOutcome::Kind::optimalCandidates);
    ASSERT_TRUE(vm.applyOutcome()->candidates);
    // Has to be an assertion that ends the test, because the next step takes the first element of
    // this list.
    ASSERT_EQ(vm.applyOutcome()->candidates->byPp.size(), 1);
    EXPECT_FALSE(vm.isApplyingSettings());

    runTask(vm.applyOptimalCandidate(vm.applyOutcome()->candidates->byPp.first().benchmarkId, fixture.client));
    ASSERT_EQ(vm.applyOutcome()->kind, SettingsApplyOutcome::Kind::optimal);
    // The view model's outcome is copied once, and the texts below are built from that copy.
    const SettingsApplyResultDTO result = *vm.applyOutcome()->result;
    EXPECT_EQ(vm.contextLength(), QStringLiteral("32768"));
    EXPECT_EQ(ModelSettingsScreenVM::appliedJSON(result.applied), QStringLiteral("{\n  \"max_context_window\" : 32768\n}"));
    // A skipped setting is summarised as its key, a colon and the reason, one string for each.
    EXPECT_EQ(ModelSettingsScreenVM::summarizeSkipped(result.skipped),
              QStringList{QStringLiteral("dflash_enabled: This computer has no DFlash draft model")});
    EXPECT_EQ(vm.applyError(), std::nullopt);
}

TEST_F(ModelSettingsProfiles, AFailedBenchmarkApplyKeepsTheCandidates)
{
    runTask(vm.loadOptimalCandidates(fixture.client));
    runTask(vm.applyOptimalCandidate(QStringLiteral("no-such-run"), fixture.client));
    EXPECT_TRUE(vm.applyError());
    // A failed apply must not replace the outcome: the candidate list stays, so another one can be
    // picked without loading again.
    EXPECT_EQ(vm.applyOutcome()->kind, SettingsApplyOutcome::Kind::optimalCandidates);
    EXPECT_TRUE(vm.applyOutcome()->candidates);
    EXPECT_FALSE(vm.isApplyingSettings());
}

TEST_F(ModelSettingsProfiles, RecipesAreTrimmedAndAnInvalidOneShowsItsError)
{
    // Puts the flow at the stage where a recipe is typed in, so the failure below can be shown to
    // stay at that stage.
    vm.setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::recipeInput, std::nullopt, std::nullopt});
    fixture.server.clearRequests();
    // Nothing is left after trimming, so the call ends without a request.
    runTask(vm.applyRecipe(QStringLiteral(" \n "), fixture.client));
    EXPECT_EQ(posts(modelPath(QStringLiteral("/settings/recipe"))), 0);

    runTask(vm.applyRecipe(QStringLiteral("no recipe at all"), fixture.client));
    ASSERT_TRUE(vm.applyError());
    EXPECT_TRUE(vm.applyError()->contains(QLatin1String("Recipe line not understood")));
    EXPECT_EQ(vm.applyOutcome()->kind, SettingsApplyOutcome::Kind::recipeInput);

    // One line is understood and one is not. The temperature is applied as 0.25, while "what" ends
    // up as the single skipped entry instead of failing the whole recipe.
    runTask(vm.applyRecipe(QStringLiteral("\n temperature = 0.25\nwhat = 1 \n"), fixture.client));
    // The error left by the previous attempt is cleared once an apply succeeds.
    EXPECT_EQ(vm.applyError(), std::nullopt);
    ASSERT_EQ(vm.applyOutcome()->kind, SettingsApplyOutcome::Kind::recipe);
    EXPECT_EQ(vm.temperature(), QStringLiteral("0.25"));
    EXPECT_EQ(ModelSettingsScreenVM::summarizeSkipped(vm.applyOutcome()->result->skipped).size(), 1);
}

TEST_F(ModelSettingsProfiles, OneApplyFlowAtATimeAndAFailedResetReportsOnTheScreen)
{
    vm.setMaxTokens(QStringLiteral("5"));  // shown, not saved
    // The delay keeps the recipe request open long enough for the reset to be tried while it is
    // still running.
    fixture.server.setFaults({{"POST /admin/api/models/org/plain/settings/recipe", QJsonObject{{"delay", 0.5}}}});
    fixture.server.clearRequests();
    // The flow starts on the call, before anything waits for it: the applying flag is already set
    // on the next line. The task is kept and run to its end after the reset attempt.
    auto recipe = vm.applyRecipe(QStringLiteral("balanced"), fixture.client);
    EXPECT_TRUE(vm.isApplyingSettings());
    runTask(vm.resetDefaults(fixture.client));
    runTask(std::move(recipe));
    // The reset found another flow in progress and gave up without sending anything.
    EXPECT_EQ(posts(modelPath(QStringLiteral("/settings/reset"))), 0);
    EXPECT_EQ(vm.maxTokens(), QString());  // the reload after the recipe put the server's value back

    fixture.server.setFaults({{"POST /admin/api/models/org/plain/settings/reset", QJsonObject{{"status", 500}}}});
    // A marker value: a failed reset must report through lastError and leave the error of the
    // apply sheet untouched.
    vm.setApplyError(QStringLiteral("kept"));
    runTask(vm.resetDefaults(fixture.client));
    EXPECT_TRUE(vm.lastError());
    EXPECT_EQ(vm.applyError(), QStringLiteral("kept"));
    // The flag must be released on failure too, or the reset further down would be refused as a
    // second flow.
    EXPECT_FALSE(vm.isApplyingSettings());

    // An empty list removes the faults, so the next reset reaches the server normally.
    fixture.server.setFaults({});
    vm.setMaxTokens(QStringLiteral("6"));
    runTask(vm.resetDefaults(fixture.client));
    EXPECT_EQ(vm.lastError(), std::nullopt);
    EXPECT_EQ(vm.maxTokens(), QString());
    EXPECT_TRUE(fixture.storedSettings(Fixture::plain).isEmpty());
}

TEST_F(ModelSettingsProfiles, APendingAutosaveDoesNotUndoAResetOrAnApply)
{
    // Unlike setMaxTokens, editProfile schedules an autosave, as the assertion below confirms. If
    // it stayed pending, it could write 42 back after the reset.
    vm.editProfile(P::maxTokens, QStringLiteral("42"));
    ASSERT_TRUE(vm.isAutoSavePending());
    runTask(vm.resetDefaults(fixture.client));
    EXPECT_FALSE(vm.isAutoSavePending());

    vm.editProfile(P::maxTokens, QStringLiteral("43"));
    runTask(vm.applyChip(ProfileScope::global, QStringLiteral("chat"), fixture.client));
    EXPECT_FALSE(vm.isAutoSavePending());
    // The edit to 43 is dropped in favour of the applied template, which leaves this field empty.
    EXPECT_EQ(vm.maxTokens(), QString());
    // The log was not cleared in this test, so this covers both edits: neither 42 nor 43 was ever
    // written by an autosave.
    EXPECT_TRUE(fixture.settingsPuts(Fixture::plain).isEmpty());

    // A failed apply keeps the edit, and its autosave is due again.
    vm.editProfile(P::maxTokens, QStringLiteral("44"));
    runTask(vm.applyChip(ProfileScope::global, QStringLiteral("no-such-template"), fixture.client));
    // The pending autosave is put off for an apply, not discarded for good. When the apply fails
    // it has to be pending again, or 44 would be shown but never saved.
    EXPECT_TRUE(vm.isAutoSavePending());
    EXPECT_EQ(vm.maxTokens(), QStringLiteral("44"));
}

// --- Texts of the apply sheet and the save-as name ------------------------------

TEST(ModelSettingsApplyTexts, AppliedJsonIsThePrettySortedForm)
{
    // Absent and empty settings give the same text, on one line without the inner line break of a
    // filled object.
    EXPECT_EQ(ModelSettingsScreenVM::appliedJSON(std::nullopt), QStringLiteral("{}"));
    EXPECT_EQ(ModelSettingsScreenVM::appliedJSON(AnyCodable::Map{}), QStringLiteral("{}"));
    // The keys are listed out of order on purpose. The expected text sorts them at both levels,
    // writes 1.0 as 1, and escapes the slash as well as the quotes and the newline.
    const AnyCodable::Map applied{
        {QStringLiteral("temperature"), 1.0},
        {QStringLiteral("max_tokens"), 512},
        {QStringLiteral("draft"), QStringLiteral("org/m \"x\"\n")},
        {QStringLiteral("nested"), AnyCodable::Map{{QStringLiteral("b"), AnyCodable::Array{true, nullptr}},
                                                    {QStringLiteral("a"), 0.25}}},
    };
    EXPECT_EQ(ModelSettingsScreenVM::appliedJSON(applied).toStdString(),
              "{\n"
              "  \"draft\" : \"org\\/m \\\"x\\\"\\n\",\n"
              "  \"max_tokens\" : 512,\n"
              "  \"nested\" : {\n"
              "    \"a\" : 0.25,\n"
              "    \"b\" : [\n"
              "      true,\n"
              "      null\n"
              "    ]\n"
              "  },\n"
              "  \"temperature\" : 1\n"
              "}");
}

TEST(ModelSettingsApplyTexts, CandidateStatsJoinThePartsThatArePresent)
{
    // Each part is optional by itself, so a row can leave out any of them.
    struct Row {
        std::optional<double> pp, tg;
        std::optional<qint64> memory;
        std::optional<QString> quantization, version;
        const char* text;
    };
    // Rates are rounded to one decimal, so 512.34 gives 512.3 and 9.96 gives 10.0. A memory of 0
    // counts as present and is shown, whereas an empty quantization or version is left out
    // together with its separator.
    const std::vector<Row> rows{
        {512.34, 41, 64, QStringLiteral("4bit"), QStringLiteral("1.2.0"),
         "PP 512.3 tok/s · TG 41.0 tok/s · 64 GB · 4bit · Vorn 1.2.0"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, 9.96, 0, QString(), QString(), "TG 10.0 tok/s · 0 GB"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ModelSettingsScreenVM::candidateStats(row.pp, row.tg, row.memory, row.quantization, row.version)
                      .toStdString(),
                  row.text);
}

TEST(ModelSettingsApplyTexts, OnlyWebPagesOfTheBenchmarkSiteOpen)
{
    EXPECT_EQ(ModelSettingsScreenVM::benchmarkSiteLink(QStringLiteral("https://bench.example/runs/1")),
              QUrl(QStringLiteral("https://bench.example/runs/1")));
    // Three of these have a scheme other than a web one and the last has none at all. Each must
    // give no link; the address is streamed so that a failure names the one that got through.
    for (const char* address : {"file:///etc/passwd", "vornapp://main", "javascript:alert(1)", "/runs/1"})
        EXPECT_EQ(ModelSettingsScreenVM::benchmarkSiteLink(QString::fromUtf8(address)), std::nullopt) << address;
    EXPECT_EQ(ModelSettingsScreenVM::benchmarkSiteLink(std::nullopt), std::nullopt);
}

// Sets the two names independently and leaves the settings unset, since the suggested name depends
// on display names and not on values.
ProfileDTO shown(const char* name, const char* displayName)
{
    ProfileDTO profile;
    profile.name = QString::fromUtf8(name);
    profile.displayName = QString::fromUtf8(displayName);
    return profile;
}

TEST(ModelSettingsSaveAsName, NumbersFromTwoPastTakenNames)
{
    struct Row {
        const char* name;
        std::optional<QString> active;
        // Decides between the two forms: with an active name, a dirty state suggests a copy of it
        // and a clean one the numbered default.
        bool dirty;
        QList<ProfileDTO> templates;
        QList<ProfileDTO> profiles;
        const char* suggestion;
    };
    // Names taken by templates and by model profiles count together: with "profile-1" in one list
    // and "profile-2" in the other, the answer is "profile-3". A copy is first tried without a
    // number and then from 2 upwards. In the last row the 7 belongs to the display name and stays,
    // so the taken "Run-7-copy" leads to "Run-7-copy-2".
    const std::vector<Row> rows{
        {"nothing", std::nullopt, false, {}, {}, "profile-1"},
        {"profile_1_taken", std::nullopt, true, {shown("a", "profile-1")}, {}, "profile-2"},
        {"profile_2_taken_too", std::nullopt, false, {shown("a", "profile-1")}, {shown("b", "profile-2")}, "profile-3"},
        {"named_is_no_copy", QStringLiteral("t"), false, {shown("t", "Fast")}, {}, "profile-1"},
        {"working_copy", QStringLiteral("t"), true, {shown("t", "Fast")}, {}, "Fast-copy"},
        {"working_copy_taken", QStringLiteral("t"), true, {shown("t", "Fast")}, {shown("c", "Fast-copy")}, "Fast-copy-2"},
        {"working_copy_2_taken", QStringLiteral("t"), true, {shown("t", "Fast"), shown("d", "Fast-copy-2")},
         {shown("c", "Fast-copy")}, "Fast-copy-3"},
        {"base_number_dropped", QStringLiteral("t"), true, {shown("t", "Run-7"), shown("e", "Run-7-copy")}, {},
         "Run-7-copy-2"},
    };
    for (const Row& row : rows) {
        // A new view model for each row keeps lists and flags from carrying over to the next one.
        ModelSettingsScreenVM vm;
        vm.setTemplates(row.templates);
        vm.setProfiles(row.profiles);
        // Under global scope the active "t" is looked up among the templates, which is why the
        // rows place its display name there. Rows without an active name are unaffected by the
        // scope.
        vm.setActiveProfileScope(ProfileScope::global);
        vm.setActiveProfileName(row.active);
        vm.setProfileDirty(row.dirty);
        EXPECT_EQ(vm.suggestSaveAsName().toStdString(), row.suggestion) << row.name;
    }
}

}
