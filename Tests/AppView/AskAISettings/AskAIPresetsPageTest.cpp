#include "AppView/AppViewFixture.h"
#include "AppView/AskAISettingsStandIns.h"
#include "AppView/ScreenRender.h"

#include "AppView/Screens/AskAISettings/AskAIPresetEditor.h"
#include "AppView/Screens/AskAISettings/AskAIPresetRow.h"
#include "AppView/Screens/AskAISettings/AskAIPresetsPage.h"
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AppView/ViewModels/AskAISettings/AskAIPresetsVM.h"
#include "AskAI/AskAIInput.h"
#include "AskAI/AskAIStore.h"
#include "Theme/Appearance.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AskAIPresetsPageTest : public testing::Test {
protected:
    // Must stay above the store, whose file path comes from this fixture's home; members are built
    // in the order they are declared.
    AppViewFixture app;
    AskAIStore store{app.home.file(QStringLiteral("ask-ai.json"))};
    QStringList asked;
    // Read when the question is asked, not when the page is built, so a test may change it between
    // two clicks on the same page.
    bool answer = true;

    // The confirm callback keeps a pointer to this fixture, so a page must not outlive the test
    // that made it.
    std::unique_ptr<AskAIPresetsPage> page()
    {
        // The second set names the models that read images: "vlm" does, "llm" does not.
        auto view = std::make_unique<AskAIPresetsPage>(store, standInModelOptions(), standInToolRows());
        view->setModels(QStringList{"llm", "vlm"}, QSet<QString>{"vlm"});
        // The reply runs inside the click that asked, so a test can check the store right after
        // click() without waiting for events.
        view->setConfirm([this](const QString& title, std::function<void(bool)> reply) {
            asked << title;
            reply(answer);
        });
        return view;
    }

    // Appends straight to the store, past the editor's checks, and returns the same preset, so a
    // test can later compare it whole with the stored one.
    AskAIPreset stored(const char* command, const char* model, const char* prompt = "")
    {
        AskAIPreset preset;
        preset.command = QString::fromUtf8(command);
        preset.model = QString::fromUtf8(model);
        preset.systemPrompt = QString::fromUtf8(prompt);
        store.update([&](AskAIPrefs& prefs) { prefs.presets.append(preset); });
        return preset;
    }

    // Types into the field as a user does, replacing what it holds.
    static void type(TextInput* input, const QString& text)
    {
        // With everything selected the first typed key replaces the old text. An empty string
        // would type nothing and leave the old text in place.
        input->field()->selectAll();
        QTest::keyClicks(input->field(), text);
    }

    // Asks for each label's own hidden flag, because most tests never show the page and
    // isVisible() would be false for every label there. The order is that of findChildren, which
    // the tool row test relies on when it picks a label by index.
    static QStringList textsOf(QWidget* root)
    {
        QStringList texts;
        for (ThemeText* text : root->findChildren<ThemeText*>())
            if (!text->isHidden())
                texts << text->text();
        return texts;
    }
};

TEST_F(AskAIPresetsPageTest, ANewPresetIsCheckedOnSaveAndAppended)
{
    stored("summary", "llm");
    auto view = page();
    view->newButton()->click();
    AskAIPresetEditor* editor = view->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(view->newButton()->isEnabled());
    for (auto* row : view->list()->findChildren<AskAIPresetRow*>())
        EXPECT_FALSE(row->isEnabled());

    // The new draft has no command yet, so this save is refused and the editor stays.
    editor->saveButton()->click();
    ASSERT_EQ(view->editor(), editor);  // still open, same widgets
    EXPECT_EQ(editor->errorText()->text(), QStringLiteral("Enter a command name."));
    EXPECT_FALSE(editor->errorText()->isHidden());

    // Spaces are trimmed, the slash is dropped and capitals are lowered, so " /Translate " is
    // stored as "translate".
    type(editor->commandField(), QStringLiteral(" /Translate "));
    // Index 0 stands for no model, so 1 is "llm". Qt's combo boxes send activated only for a
    // user's choice, not for an index set in code, so the test emits it itself.
    editor->modelPicker()->setCurrentIndex(1);
    emit editor->modelPicker()->activated(1);
    editor->promptField()->editor()->setPlainText(QStringLiteral("Translate into English."));
    editor->saveButton()->click();

    EXPECT_EQ(view->editor(), nullptr);
    ASSERT_EQ(store.prefs().presets.size(), 2);
    const AskAIPreset& saved = store.prefs().presets[1];
    EXPECT_EQ(saved.command, QStringLiteral("translate"));
    EXPECT_EQ(saved.model, QStringLiteral("llm"));
    EXPECT_EQ(saved.systemPrompt, QStringLiteral("Translate into English."));
    EXPECT_TRUE(textsOf(view->list()).contains(QStringLiteral("/translate")));
    EXPECT_TRUE(view->newButton()->isEnabled());

    // The Ask AI bar offers it from the same store as soon as it is saved.
    const QList<AskAIPreset> offered = AskAIInput::suggestions(QStringLiteral("/tr"), store.prefs().presets);
    // "/tr" begins "/translate" but not "/summary", so just one of the two stored presets is
    // offered.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].id, saved.id);
    const AskAIInput parsed = AskAIInput::parse(QStringLiteral("/translate Guten Tag"), store.prefs().presets);
    EXPECT_EQ(parsed.kind, AskAIInput::Kind::preset);
    EXPECT_EQ(parsed.preset.model, QStringLiteral("llm"));
}

TEST_F(AskAIPresetsPageTest, ARefusedSaveShowsTheNormalisedCommand)
{
    stored("summary", "llm");
    const AskAIPreset other = stored("notes", "llm");
    auto view = page();
    // Rows follow the order of the store, so row 1 is "notes".
    view->list()->findChildren<AskAIPresetRow*>()[1]->editButton()->click();
    AskAIPresetEditor* editor = view->editor();
    ASSERT_NE(editor, nullptr);
    // Normalised, this becomes "summary", which the first preset holds. The field then shows that
    // form although nothing was saved.
    type(editor->commandField(), QStringLiteral("  /SUMMARY"));
    editor->saveButton()->click();
    EXPECT_EQ(editor->errorText()->text(), QStringLiteral("Another preset already uses this command."));
    EXPECT_EQ(editor->commandField()->text(), QStringLiteral("summary"));
    editor->cancelButton()->click();
    // Compares the whole preset: neither the refused save nor the cancel may have touched what is
    // stored.
    EXPECT_EQ(store.prefs().presets[1], other);
}

TEST_F(AskAIPresetsPageTest, DeletingAsksFirst)
{
    stored("translate", "llm");
    auto view = page();
    answer = false;
    view->list()->findChild<AskAIPresetRow*>()->deleteButton()->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete /translate?")});
    EXPECT_EQ(store.prefs().presets.size(), 1);
    answer = true;
    // The row is looked up again instead of reusing a pointer from the first click, so the test
    // does not depend on the same widget surviving.
    view->list()->findChild<AskAIPresetRow*>()->deleteButton()->click();
    EXPECT_TRUE(store.prefs().presets.isEmpty());
    EXPECT_TRUE(textsOf(view->list()).contains(QStringLiteral("No presets yet.")));
}

TEST_F(AskAIPresetsPageTest, ToolRowsFollowWhetherTheChosenModelReadsImages)
{
    auto view = page();
    view->newButton()->click();
    AskAIPresetEditor* editor = view->editor();
    // Label 1 is the line under the tool switch's title. value() gives an empty string when it is
    // absent, so the comparison fails instead of the test crashing.
    const auto toolsSub = [&] { return textsOf(editor->toolRows()).value(1); };
    EXPECT_EQ(toolsSub(), QStringLiteral("Web search, links and the screen"));  // no model yet
    editor->modelPicker()->setCurrentIndex(1);
    emit editor->modelPicker()->activated(1);  // llm
    EXPECT_EQ(toolsSub(), QStringLiteral("Web search and links"));
    editor->modelPicker()->setCurrentIndex(2);
    emit editor->modelPicker()->activated(2);  // vlm
    EXPECT_EQ(toolsSub(), QStringLiteral("Web search, links and the screen"));
}

TEST_F(AskAIPresetsPageTest, Renders)
{
    const Look looks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};
    // The model is not one the page lists, and the prompt starts with two line breaks, so the
    // pictures cover a preset with an unlisted model and blank first lines.
    AskAIPreset rich = stored("translate", "qwen3-omni", "\n\nTranslate the text into English in a concise, "
                                                          "professional tone. Output only the translation.");
    rich.allowThinking = true;
    rich.tools.enabled = true;
    // stored() returned a copy, so the changed switches have to be written back over entry 0.
    store.update([&](AskAIPrefs& prefs) { prefs.presets[0] = rich; });
    stored("summary", "");
    for (const Look& look : looks) {
        // Made before the pages, so they are built under the scheme being drawn.
        Appearance appearance(look.scheme, false);
        {
            RenderHost host(page().release());
            renderScreen(host, QSize(680, 300), QStringLiteral("askai-presets-list-") + look.name);
        }
        auto view = page();
        // release() empties the unique_ptr, so the raw pointer is kept to reach the page once the
        // host has it.
        AskAIPresetsPage* raw = view.get();
        RenderHost host(view.release());
        // Row 1 is "summary", which has no model. Saving it is refused, so the picture shows the
        // editor with its error message.
        raw->list()->findChildren<AskAIPresetRow*>()[1]->editButton()->click();
        raw->editor()->saveButton()->click();
        renderScreen(host, QSize(680, 880), QStringLiteral("askai-presets-editor-") + look.name);
    }
    // A second file that nothing has written to, so the page has no presets to list.
    AskAIStore empty(app.home.file(QStringLiteral("empty.json")));
    Appearance appearance(Appearance::Scheme::light, false);
    RenderHost host(new AskAIPresetsPage(empty, standInModelOptions(), standInToolRows()));
    renderScreen(host, QSize(680, 200), QStringLiteral("askai-presets-empty-light"));
}

}
