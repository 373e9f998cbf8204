/*
 * Checks the view model behind the presets page without any widget. A draft is opened with
 * startNew() or edit(), changed through setDraft(), and closed by cancel() or by a save() that
 * passes its checks; a refused save keeps it open with a message. Deleting takes two steps, a
 * request and then a confirmation. Results are read back through presets(), which reflects the
 * store the tests fill directly. The last two tests call static functions that need no store.
 */
#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"

#include "AskAI/AskAIStore.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class AskAIPresetsVMTest : public testing::Test {
protected:
    // Home, store and view model each need the one before, so this order of declaration must stay.
    TempHome home;
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    AskAIPresetsVM vm{store};

    // Writes past the view model, so nothing is validated here. The default model "m" is there so
    // that a later edit and save does not fail for want of a model.
    AskAIPreset stored(const char* command, const char* model = "m")
    {
        AskAIPreset preset;
        preset.command = QString::fromUtf8(command);
        preset.model = QString::fromUtf8(model);
        store.update([&](AskAIPrefs& prefs) { prefs.presets.append(preset); });
        return preset;
    }

    // Changes a copy of the current draft and puts it back, so the id and the other fields stay as
    // they were. Call startNew() or edit() first.
    void draftCommand(const QString& command, const char* model = "m")
    {
        AskAIPreset draft = vm.draft();
        draft.command = command;
        draft.model = QString::fromUtf8(model);
        vm.setDraft(draft);
    }
};

// After a good save shownAfter is compared with the stored command, after a refused one with the
// draft that is still open.
struct CommandCase {
    const char* typed;
    const char* shownAfter;  // the command field after the save
    const char* error;       // nullptr: saved
};

class AskAIPresetCommandTest : public AskAIPresetsVMTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(AskAIPresetCommandTest, NormalisesThenValidatesTheCommand)
{
    // Takes the name the duplicate case collides with, and makes the counts differ: two presets
    // after a save, one after a refusal.
    stored("summary");
    vm.startNew();
    draftCommand(QString::fromUtf8(GetParam().typed));
    vm.save();
    if (!GetParam().error) {
        EXPECT_FALSE(vm.editError());
        EXPECT_TRUE(vm.isIdle());
        ASSERT_EQ(vm.presets().size(), 2);
        EXPECT_EQ(vm.presets().last().command, QString::fromUtf8(GetParam().shownAfter));
        return;
    }
    EXPECT_EQ(vm.editError(), QString::fromUtf8(GetParam().error));
    EXPECT_FALSE(vm.isIdle());
    EXPECT_EQ(vm.draft().command, QString::fromUtf8(GetParam().shownAfter));
    EXPECT_EQ(vm.presets().size(), 1);
}

const char* const invalid = "Use letters, digits, - and _ only, in lowercase and without spaces.";
const char* const empty = "Enter a command name.";

// Trimming, dropping one leading slash and lowering come before the checks. "//x" therefore
// becomes "/x", whose remaining slash is refused, and "/" or blanks end up empty. "-a" and "_a"
// fail although both signs are allowed, because a command may not begin with them. "übersetzen"
// passes, so letters are not limited to ASCII.
INSTANTIATE_TEST_SUITE_P(
    Commands, AskAIPresetCommandTest,
    testing::Values(CommandCase{" /Translate ", "translate", nullptr}, CommandCase{"//x", "/x", invalid},
                    CommandCase{"-a", "-a", invalid}, CommandCase{"_a", "_a", invalid},
                    CommandCase{"a b", "a b", invalid}, CommandCase{"/", "", empty}, CommandCase{"", "", empty},
                    CommandCase{"   ", "", empty}, CommandCase{"übersetzen", "übersetzen", nullptr},
                    CommandCase{"/Summary", "summary", "Another preset already uses this command."}));

TEST_F(AskAIPresetsVMTest, AMissingModelIsReportedAfterTheCommandChecks)
{
    vm.startNew();
    // Both the command and the model are wrong here, and only the command is reported. Once "ab"
    // is valid, the next save gets as far as the missing model.
    draftCommand(QStringLiteral("a b"), "");
    vm.save();
    EXPECT_EQ(vm.editError(), QString::fromUtf8(invalid));
    draftCommand(QStringLiteral("ab"), "");
    vm.save();
    EXPECT_EQ(vm.editError(), QStringLiteral("Choose a model."));
}

TEST_F(AskAIPresetsVMTest, EditingKeepsThePositionAndItsOwnCommand)
{
    stored("one");
    const AskAIPreset second = stored("two");
    stored("three");
    // The draft keeps the command "two", so this save passes only if the duplicate check leaves
    // out the preset being edited.
    vm.edit(second.id);
    EXPECT_FALSE(vm.isCreating());
    AskAIPreset draft = vm.draft();
    draft.systemPrompt = QStringLiteral("Be brief.");
    vm.setDraft(draft);
    vm.save();
    ASSERT_EQ(vm.presets().size(), 3);
    EXPECT_EQ(vm.presets()[1].id, second.id);
    EXPECT_EQ(vm.presets()[1].systemPrompt, QStringLiteral("Be brief."));
    EXPECT_TRUE(vm.isIdle());
}

TEST_F(AskAIPresetsVMTest, CancelLeavesTheStoredPresetAndClearsTheMessage)
{
    const AskAIPreset preset = stored("one");
    vm.edit(preset.id);
    // The model falls back to "m", so the space in the command is the one thing that can refuse
    // this save.
    draftCommand(QStringLiteral("a b"));
    vm.save();
    ASSERT_TRUE(vm.editError());
    vm.cancel();
    EXPECT_FALSE(vm.editError());
    EXPECT_TRUE(vm.isIdle());
    EXPECT_EQ(vm.presets(), QList<AskAIPreset>{preset});
}

TEST_F(AskAIPresetsVMTest, DeletionWaitsForConfirmation)
{
    const AskAIPreset preset = stored("translate");
    vm.requestDelete(preset.id);
    EXPECT_EQ(vm.deleteTitle(), QStringLiteral("Delete /translate?"));
    // Dismissing drops the request, so deletion has to be requested again before confirmDelete()
    // can act on it.
    vm.dismissDelete();
    EXPECT_EQ(vm.presets().size(), 1);
    vm.requestDelete(preset.id);
    vm.confirmDelete();
    EXPECT_TRUE(vm.presets().isEmpty());
    EXPECT_FALSE(vm.pendingDelete());
}

// The order is fixed whatever was set first: model, Thinking, Auto Copy, Tool Calling. Auto Copy
// is switched on last below and still lands in the middle, and an empty model reads "No model".
TEST(AskAIPresetRowTest, SummaryJoinsTheModelAndTheSwitchesThatAreOn)
{
    AskAIPreset preset;
    preset.model = QStringLiteral("qwen");
    preset.allowThinking = true;
    preset.tools.enabled = true;
    EXPECT_EQ(AskAIPresetsVM::detail(preset), QStringLiteral("qwen \u00B7 Thinking \u00B7 Tool Calling"));
    preset.model.clear();
    preset.autoCopy = true;
    EXPECT_EQ(AskAIPresetsVM::detail(preset),
              QStringLiteral("No model \u00B7 Thinking \u00B7 Auto Copy \u00B7 Tool Calling"));
}

// Only a named model that is absent from a known set gives false. An unknown set (nullopt) or no
// chosen model counts as able to read images.
TEST(AskAIPresetEditorTest, ModelReadsImagesUnlessKnownOtherwise)
{
    const QSet<QString> vision{QStringLiteral("vlm")};
    EXPECT_TRUE(AskAIPresetsVM::modelReadsImages(std::nullopt, QStringLiteral("llm")));
    EXPECT_TRUE(AskAIPresetsVM::modelReadsImages(vision, QString()));
    EXPECT_TRUE(AskAIPresetsVM::modelReadsImages(vision, QStringLiteral("vlm")));
    EXPECT_FALSE(AskAIPresetsVM::modelReadsImages(vision, QStringLiteral("llm")));
}

}
