/*
 * Builds the voice section, the advanced voice page and the prompt field as real widgets and
 * checks which rows show, what the pickers offer and what user input writes to the store. The
 * section gets its state from a fake talk controller and from setters on its view model, while the
 * advanced page loads voices and prompts from a development server, so its helper waits for them.
 * Tests that render pass the widget to a host and produce one picture for each look.
 */
#include "AppView/AppViewFixture.h"
#include "AppView/AskAISettingsStandIns.h"
#include "AppView/ScreenRender.h"

#include "AppView/Screens/AskAISettings/AskAIPlaceholderList.h"
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceSection.h"
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"
#include "AskAI/AskAIStore.h"
#include "Support/DevServer.h"
#include "Support/FakeTalkAI.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const Look looks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

VORNButton* buttonTitled(QWidget& root, const QString& title)
{
    // The match is on the exact button text, and null means that no such button exists, which one
    // test below relies on.
    for (VORNButton* button : root.findChildren<VORNButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

QStringList labelsOf(const QComboBox* popup)
{
    QStringList labels;
    for (int i = 0; i < popup->count(); ++i)
        labels << popup->itemText(i);
    return labels;
}

bool shown(const QWidget* widget)
{
    // isHidden is asked instead of isVisible because most of these views are never shown on
    // screen, and isVisible would be false for all their children. A null widget counts as not
    // shown.
    return widget && !widget->isHidden();
}

class AskAIVoiceSectionTest : public testing::Test {
protected:
    // The view that section() returns refers to these members, so a test keeps it in a local
    // variable that goes away before them.
    AppViewFixture app;
    AskAIStore store{app.home.file(QStringLiteral("ask-ai.json"))};
    FakeTalkAI talk;
    int guides = 0;

    std::unique_ptr<AskAIVoiceSection> section()
    {
        // The row is made without a parent and handed to the section through its hooks.
        auto* gpu = new Row(QStringLiteral("GPU Power Limit"), AskAIVoiceSection::gpuPowerLimitSublabel(),
                            std::nullopt, true, nullptr);
        return std::make_unique<AskAIVoiceSection>(
            *app.services, store, &talk,
            AskAIVoiceSection::Hooks{[](bool) {}, [this] { ++guides; }, gpu, standInModelOptions()});
    }
};

TEST_F(AskAIVoiceSectionTest, WarningsShowForAMissingMicrophoneAndAKnownEmptyList)
{
    auto view = section();
    // A microphone state has to be set first, because a fresh view model warns about the
    // microphone.
    view->vm().setMicrophone(MicrophoneAccess::State::authorized);
    EXPECT_FALSE(shown(view->microphoneWarning()));
    EXPECT_FALSE(shown(view->noModelWarning()));

    view->vm().setMicrophone(MicrophoneAccess::State::denied);
    view->vm().setModels(QStringList{});
    EXPECT_TRUE(shown(view->microphoneWarning()));
    // What "denied" means here: the sound server lists no microphone (no permission exists).
    EXPECT_EQ(view->microphoneWarning()->findChild<ThemeText*>()->text(),
              QStringLiteral("No microphone was found, so Ask AI can't hear you."));
    EXPECT_TRUE(shown(view->noModelWarning()));
    EXPECT_FALSE(buttonTitled(*view, QStringLiteral("Allow…"))) << "there is nothing to allow";
    buttonTitled(*view, QStringLiteral("Connect…"))->click();
    EXPECT_EQ(guides, 1);
    buttonTitled(*view, QStringLiteral("Open Downloads"))->click();
    EXPECT_EQ(app.services->requestedSection(), AppSection::downloads);
}

TEST_F(AskAIVoiceSectionTest, TheControllersErrorShowsUnderTheShortcut)
{
    auto view = section();
    EXPECT_FALSE(shown(view->hotKeyErrorRow()));
    // The error is set on the controller and not on the view, so the row has to follow the
    // controller both when an error appears and when it is cleared.
    talk.setHotKeyError(QStringLiteral("Alt+Shift+Space is already used by the system, Ask AI, or another app."));
    EXPECT_TRUE(shown(view->hotKeyErrorRow()));
    EXPECT_TRUE(view->hotKeyErrorRow()->findChild<ThemeText*>()->text().startsWith(QStringLiteral("Alt+Shift+Space")));
    talk.setHotKeyError(std::nullopt);
    EXPECT_FALSE(shown(view->hotKeyErrorRow()));
}

TEST_F(AskAIVoiceSectionTest, PickersOfferTheSavedModelAndAnOddSpeed)
{
    // The preferences are written before the section is built, so the pickers have to start from a
    // model that is not in the list and a speed that is not a preset.
    store.update([](AskAIPrefs& prefs) {
        prefs.talk.model = QStringLiteral("gone");
        prefs.talk.speechSpeed = 2.0;
    });
    auto view = section();
    view->vm().setModels(QStringList{QStringLiteral("lfm-voice")});
    // The saved model stays selectable although the list lacks it, and it is placed between the
    // prompt to select and the installed models.
    EXPECT_EQ(labelsOf(view->modelPicker()),
              (QStringList{"Select model…", "gone (not installed)", "lfm-voice"}));
    EXPECT_EQ(view->modelPicker()->currentText(), QStringLiteral("gone (not installed)"));
    EXPECT_EQ(view->speedPicker()->count(), 7);
    // The six presets end at 1.5, so the stored 2.0 becomes the seventh entry at index 6.
    EXPECT_EQ(view->speedPicker()->currentIndex(), 6);

    store.update([](AskAIPrefs& prefs) { prefs.talk.voice = QStringLiteral("ember"); });
    view->modelPicker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // test emits it itself to have the choice saved.
    emit view->modelPicker()->activated(2);
    EXPECT_EQ(store.prefs().talk.model, QStringLiteral("lfm-voice"));
    EXPECT_EQ(store.prefs().talk.voice, QString());
}

TEST_F(AskAIVoiceSectionTest, Renders)
{
    for (const Look& look : looks) {
        Appearance appearance(look.scheme, false);
        auto view = section();
        view->vm().setMicrophone(MicrophoneAccess::State::denied);
        view->vm().setModels(QStringList{});
        talk.setHotKeyError(QStringLiteral("Alt+Shift+Space is already used by the system, Ask AI, or another app. "
                                           "Choose a different shortcut."));
        // The host's layout reparents the view, so the host owns it from here and deletes it at
        // the end of the pass.
        RenderHost host(view.release());
        renderScreen(host, QSize(680, 640), QStringLiteral("askai-voice-section-") + look.name);
        // talk is shared by both passes, so the error is taken back before the next section is
        // built.
        talk.setHotKeyError(std::nullopt);
    }
}

// The endpoint is taken by value, so the coroutine frame holds its own copy and nothing dangles if
// the task is awaited later.
QCoro::Task<std::optional<AskAIEndpoint>> ready(std::optional<AskAIEndpoint> endpoint)
{
    co_return endpoint;
}

class AskAIVoiceAdvancedPageTest : public testing::Test {
protected:
    DevServer server;
    AppViewFixture app;
    AskAIStore store{app.home.file(QStringLiteral("ask-ai.json"))};
    int toolRowsMade = 0;

    // Stores the model before the page is built, so the page starts with it. An empty string means
    // that no model is chosen, and then there are no voices to wait for.
    std::unique_ptr<AskAIVoiceAdvancedPage> page(const char* model)
    {
        store.update([&](AskAIPrefs& prefs) { prefs.talk.model = QString::fromUtf8(model); });
        const AskAIEndpoint endpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(),
                                     std::nullopt, false};
        // The lambda copies the endpoint because the local variable is gone once this function
        // returns, while the page may still ask for it.
        auto view = std::make_unique<AskAIVoiceAdvancedPage>(
            *app.services, store, [endpoint] { return ready(endpoint); }, standInToolRows(&toolRowsMade));
        if (*model) {
            // Waiting for the voices lets tests read what the server says about the model right
            // after this call. A timeout is recorded as a failure, but the page is still returned.
            EXPECT_TRUE(waitUntil([&] { return !view->vm().voices().isEmpty(); }));
        }
        return view;
    }
};

TEST_F(AskAIVoiceAdvancedPageTest, NoModelShowsOnlyTheGeneralPrompt)
{
    auto view = page("");
    EXPECT_FALSE(shown(view->voiceRow()));
    EXPECT_FALSE(shown(view->modelPromptRow()));
    // The hint has no row accessor of its own, so the test asks the parent widget, which is what
    // gets hidden.
    EXPECT_FALSE(shown(view->noToolsHint()->parentWidget()));
    EXPECT_EQ(view->toolsGroup(), nullptr);
    EXPECT_EQ(view->generalPromptField()->text(), TalkPrefs::defaultSystemPrompt());
    EXPECT_FALSE(shown(view->generalPromptField()->resetButton()));
}

TEST_F(AskAIVoiceAdvancedPageTest, TheRecommendedPromptFillsTheFieldUntilTheUserWritesTheirOwn)
{
    auto view = page("lfm-voice");
    // This reads the optional without a check, so the model used here must be one with a
    // recommended prompt.
    const QString recommended = *view->vm().modelDefault();
    EXPECT_TRUE(shown(view->voiceRow()));
    EXPECT_EQ(labelsOf(view->voicePicker()), (QStringList{"Default", "Alloy", "Deep Ocean", "Ember"}));
    AskAIPromptField* field = view->modelPromptField();
    EXPECT_EQ(field->text(), recommended);
    EXPECT_FALSE(shown(field->resetButton()));
    EXPECT_TRUE(shown(view->noToolsHint()->parentWidget()));
    // This model gets the hint in place of tool rows, so the factory must not have been called at
    // all.
    EXPECT_EQ(toolRowsMade, 0);

    field->editor()->setPlainText(QStringLiteral("Speak like a pirate."));
    EXPECT_EQ(store.prefs().talk.modelPrompts.value(QStringLiteral("lfm-voice")), QStringLiteral("Speak like a pirate."));
    EXPECT_TRUE(shown(field->resetButton()));
    field->resetButton()->click();
    // Resetting removes the entry for this model and does not save the recommended text as if the
    // user had written it. The field then falls back to the recommendation.
    EXPECT_FALSE(store.prefs().talk.modelPrompts.contains(QStringLiteral("lfm-voice")));
    EXPECT_EQ(field->text(), recommended);
}

TEST_F(AskAIVoiceAdvancedPageTest, AModelThatCallsToolsGetsTheToolRows)
{
    // This model is the opposite case on two counts: it gets tool rows where the other gets the
    // hint, and it has no recommended prompt, so the placeholder says so.
    auto view = page("silent-omni");
    ASSERT_NE(view->toolsGroup(), nullptr);
    EXPECT_EQ(toolRowsMade, 1);
    EXPECT_NE(view->toolsGroup()->findChild<ThemeText*>(), nullptr);
    EXPECT_FALSE(shown(view->noToolsHint()->parentWidget()));
    EXPECT_EQ(view->modelPromptField()->editor()->placeholderText(),
              QStringLiteral("Optional. This model has no recommended prompt."));
}

TEST_F(AskAIVoiceAdvancedPageTest, Renders)
{
    for (const Look& look : looks) {
        Appearance appearance(look.scheme, false);
        // Two looks and two models give four pictures, and both names go into the file name so
        // that none overwrites another.
        for (const char* model : {"lfm-voice", "silent-omni"}) {
            RenderHost host(page(model).release());
            renderScreen(host, QSize(680, 860),
                         QStringLiteral("askai-voice-advanced-%1-%2").arg(QString::fromUtf8(model), look.name));
        }
    }
}

TEST(AskAIPromptFieldWidgetTest, APlaceholderClickAppendsAndResetRestoresTheDefault)
{
    QString written;
    AskAIPromptField field(QStringLiteral("Answer in English"),
                           {QStringLiteral("System Prompt"), std::nullopt, QString(), QStringLiteral("Default")},
                           [&](const QString& text) { written = text; });
    // The cursor is put at the start to show that a clicked placeholder goes to the end of the
    // text and not to the cursor.
    field.editor()->moveCursor(QTextCursor::Start);
    QWidget* token = nullptr;
    // The tokens are found by their accessible name, which is the placeholder text itself.
    for (QWidget* child : field.placeholderList()->findChildren<QWidget*>())
        if (child->accessibleName() == QStringLiteral("{time}"))
            token = child;
    ASSERT_NE(token, nullptr);
    field.show();
    QTest::mouseClick(token, Qt::LeftButton);
    // A space is put between the existing text and the token, so "Answer in English" becomes
    // "Answer in English {time}".
    EXPECT_EQ(written, QStringLiteral("Answer in English {time}"));
    EXPECT_TRUE(shown(field.resetButton()));
    field.resetButton()->click();
    // The reset goes through the same callback as typing, so the owner of the text learns about
    // it.
    EXPECT_EQ(written, QStringLiteral("Default"));
    EXPECT_FALSE(shown(field.resetButton()));
}

}

namespace {

TEST(AskAIPromptFieldWidgetTest, RendersWithItsResetButton)
{
    for (const Look& look : looks) {
        Appearance appearance(look.scheme, false);
        auto* field = new AskAIPromptField(
            QStringLiteral("You are a concise assistant. Today is {weekday}, {date}."),
            {QStringLiteral("System Prompt"), QStringLiteral("Used with every question."), QString(),
             QStringLiteral("Default prompt")},
            [](const QString&) {});
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(28, 0, 28, 0);
        // The layout makes box the parent of the field, and the host then takes over box, so
        // neither raw pointer needs a delete.
        inset->addWidget(field);
        RenderHost host(box);
        renderScreen(host, QSize(680, 380), QStringLiteral("askai-prompt-field-") + look.name);
    }
}

}
