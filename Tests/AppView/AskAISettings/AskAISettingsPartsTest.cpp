/*
 * Tests the Ask AI settings screen put together as in the application: real services, controller,
 * store and pages, with a fake shortcut and no remote key. SetUp() builds the services, whose
 * factory creates the controller; a test then changes the store, makes the screen, and moves
 * between pages through the services. Edits are checked in both directions, from widget to store
 * and from store to widget. The later fixtures add a development server with models, so that tool
 * rows and model lists have something to show, and draw the pages in light and dark.
 */
#include "AskAI/AskAIControllerFakes.h"

#include "AppView/AppServices.h"
#include "AppView/AppServicesFactories.h"
#include "AppView/Screens/AskAISettings/AskAIPresetEditor.h"
#include "AppView/Screens/AskAISettings/AskAIPresetsPage.h"
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AppView/Screens/AskAISettings/AskAIScreen.h"
#include "AppView/Screens/AskAISettings/AskAIScreenParts.h"
#include "AppView/Screens/AskAISettings/AskAITextAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAITextSection.h"
#include "AppView/Screens/AskAISettings/AskAIToolRows.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceSection.h"
#include "AppView/Screens/AskAISettings/MicrophoneGuideSheet.h"
#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Common/ScreenRegistry.h"
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/Views/HotKeyRecorder.h"
#include "Config/AppConfig.h"

#include "AppView/ScreenRender.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Finishes without suspending and yields no key, so the controller's remote key read never reaches
// a keyring.
QCoro::Task<std::optional<QString>> noKey() { co_return std::nullopt; }

// Visibility is judged relative to root, so a label counts even when root itself is not on screen,
// but not when something between the two is hidden. The text must match in full.
bool showsText(const QWidget& root, const QString& text)
{
    for (const ThemeText* label : root.findChildren<ThemeText*>()) {
        if (label->text() == text && label->isVisibleTo(&root))
            return true;
    }
    return false;
}

// The Ask AI section as the application builds it: the registry's screen over
// the services' own controller, with a fake desktop shortcut for the text
// assistant.
class AskAIScreenFromRegistry : public testing::Test {
protected:
    // The order matters both ways: the store needs the home for its path, and the services, which
    // own the controller working on this store, are destroyed before it.
    TempHome home;
    AskAIStore store{home.file(QStringLiteral("ask-ai.json"))};
    // This and the controller below are borrowed pointers, set by the factory in SetUp(). They are
    // valid only while the services live.
    FakeHotKey* hotKey = nullptr;
    AskAIController* controller = nullptr;
    std::unique_ptr<AppServices> services;
    int port = 1;  // nothing listens: the model lists stay unavailable
    // SetUp() copies port and key into the configuration, so a derived fixture has to set them in
    // its constructor; later is too late.
    QString apiKey;

    void SetUp() override
    {
        // Longer than any test runs, so no delayed save falls due in the middle of one. The tests
        // read the preferences from the store object, not from the file.
        store.setSaveDelay(std::chrono::hours(1));
        AppServicesFactories factories;
        factories.askAI = [this]() -> std::unique_ptr<AskAIControlling> {
            AskAIController::Seams seams;
            auto key = std::make_unique<FakeHotKey>();
            // Taken before the move below, which leaves the unique_ptr empty.
            hotKey = key.get();
            seams.hotKey = std::move(key);
            seams.readRemoteKey = noKey;
            auto made = std::make_unique<AskAIController>(store, std::move(seams));
            controller = made.get();
            return made;
        };
        AppConfig config;
        config.basePath = home.path() + QStringLiteral("/base");
        config.port = port;
        config.apiKey = apiKey;
        services = std::make_unique<AppServices>(config, nullptr, factories);
        // Uses the pointer the factory stored, so the services must have been constructed first.
        controller->start(*services, [] {});
    }

    // `withoutVoiceController`: the application's parts on a screen that has no
    // voice controller, instead of the registry's screen.
    std::unique_ptr<AskAIScreen> makeScreen(bool withoutVoiceController = false)
    {
        QWidget* made = withoutVoiceController
                            ? new AskAIScreen(*services, *controller, nullptr, AskAIScreenParts::standard())
                            : ScreenRegistry::makeScreen({AppSection::askAI, false}, {*services, {}});
        // The cast gives null if the registry built another kind of widget. Nothing owns that
        // widget then, which is why it is deleted by hand below.
        auto screen = std::unique_ptr<AskAIScreen>(qobject_cast<AskAIScreen*>(made));
        EXPECT_TRUE(screen) << "the registry builds the Ask AI screen";
        if (!screen) {
            delete made;
            return nullptr;
        }
        // The same width as in render(), so the height measured there fits the layout the tests
        // have seen.
        screen->setFixedWidth(720);
        screen->show();
        // Lets the show events and the work queued while building run before a test looks at the
        // screen.
        QCoreApplication::processEvents();
        return screen;
    }

    // Asks the services for the page, not the screen, and then runs the events that follow. The
    // result is null when the page shown is not a Page, so callers assert on it. The screen keeps
    // ownership.
    template<class Page>
    Page* openPage(AskAIScreen& screen, AskAIPage kind)
    {
        services->setAskAIPage(kind);
        QCoreApplication::processEvents();
        return qobject_cast<Page*>(screen.page());
    }

    static void render(AskAIScreen& screen, const QString& name)
    {
        // The result is ignored on purpose of a picture: if loading never ends, the screen is
        // drawn as it stands once the wait runs out.
        waitUntil([&] { return !screen.viewModel().isLoading(); });
        // Rows rewrapped by what just loaded ask for a new layout over a few passes.
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        // Brings the layout up to date before the height is measured from it.
        screen.layout()->activate();
        const int height = screen.hasHeightForWidth() ? screen.heightForWidth(720) : screen.sizeHint().height();
        renderScreen(screen, QSize(720, height), name);
    }
};

TEST_F(AskAIScreenFromRegistry, TheVoiceSectionShowsWhileVoiceIsOn)
{
    store.update([](AskAIPrefs& prefs) { prefs.enabled = true; });
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    auto* voice = qobject_cast<AskAIVoiceSection*>(screen->voiceSection());
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->isVisible());
    // No events run between this update and the check, so the section has to follow the store
    // within the call itself.
    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    EXPECT_TRUE(voice->isVisible());
    // Section and screen must report the same microphone state, as both show it to the user.
    EXPECT_EQ(voice->vm().microphone(), screen->viewModel().microphone());
    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = false; });
    EXPECT_FALSE(voice->isVisible());
}

// Wayland lets no application take a system-wide shortcut: both sections show
// the command to bind in the desktop's keyboard settings instead.
TEST_F(AskAIScreenFromRegistry, UnderWaylandTheSectionsShowTheCommandToBind)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.talk.enabled = true;
    });
    // Builds a fresh screen on each call, so it is made under the session type set just before.
    // The text section comes first, which gives the order expected below: --ask, then --talk.
    const auto commandsShown = [this] {
        auto screen = makeScreen();
        QStringList commands;
        for (QWidget* section : {static_cast<QWidget*>(screen->textSection()), screen->voiceSection()}) {
            for (auto* block : section->findChildren<IntegrationsCommandBlock*>())
                if (block->isVisibleTo(screen.get()))
                    commands << block->command();
        }
        return commands;
    };
    // This test's own session is no Wayland one (no WAYLAND_DISPLAY); the session type decides.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    qputenv("XDG_SESSION_TYPE", "wayland");
    const QStringList underWayland = commandsShown();
    qputenv("XDG_SESSION_TYPE", "x11");
    const QStringList underX11 = commandsShown();

    const QString executable = QCoreApplication::applicationFilePath();
    // The expected commands simply wrap the path in single quotes, as in '/opt/app' --ask. A path
    // with a quote of its own would need escaping, and the comparison would no longer hold.
    ASSERT_FALSE(executable.contains(QLatin1Char('\'')));
    EXPECT_EQ(underWayland, (QStringList{QLatin1Char('\'') + executable + QStringLiteral("' --ask"),
                                         QLatin1Char('\'') + executable + QStringLiteral("' --talk")}));
    EXPECT_EQ(underX11, QStringList()) << "the shortcut recorder works there";
    qputenv("XDG_SESSION_TYPE", "wayland");
    // Built while the session type still says Wayland; the variable is removed only afterwards, so
    // that it does not reach later tests.
    auto screen = makeScreen();
    qunsetenv("XDG_SESSION_TYPE");
    render(*screen, QStringLiteral("askai-parts-wayland-light"));
    // Created after the screen, so the second picture shows an open screen that has changed to
    // dark, not one built in it.
    Appearance dark(Appearance::Scheme::dark, false);
    render(*screen, QStringLiteral("askai-parts-wayland-dark"));
}

TEST_F(AskAIScreenFromRegistry, WithoutAVoiceControllerTheVoiceRowsStillWork)
{
    store.update([](AskAIPrefs& prefs) { prefs.enabled = true; });
    // Passes no voice controller, so the section has to manage with the store and the text
    // assistant's controller.
    auto screen = makeScreen(true);
    ASSERT_TRUE(screen);
    auto* voice = qobject_cast<AskAIVoiceSection*>(screen->voiceSection());
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->isVisible());

    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    EXPECT_TRUE(voice->isVisible());
    EXPECT_EQ(voice->vm().microphone(), screen->viewModel().microphone());
    EXPECT_FALSE(voice->hotKeyErrorRow()->isVisibleTo(voice)) << "no voice controller, so no refusal to show";

    // Without a voice controller the recorder still holds the text shortcut
    // back while it records and stores what the user pressed.
    ASSERT_TRUE(hotKey->held);
    voice->recorder()->click();
    // The fake's flag is true while the shortcut is taken. It drops during recording and returns
    // once a combination has been accepted.
    EXPECT_FALSE(hotKey->held);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("k"));
    // The native window exists because makeScreen() has shown the screen; without it there would
    // be nothing to send the key to.
    ASSERT_TRUE(screen->windowHandle());
    QCoreApplication::sendEvent(screen->windowHandle(), &press);  // the recorder judges what reaches the window
    EXPECT_FALSE(voice->recorder()->session().isRecording());
    EXPECT_TRUE(hotKey->held);
    EXPECT_EQ(store.prefs().talk.hotKey, voice->recorder()->combo());
    // Guards the line above, which would also hold if nothing had been recorded and both sides
    // still had the default.
    EXPECT_NE(store.prefs().talk.hotKey, TalkPrefs().hotKey);

    // "Allow…" presents the screen's one microphone guide.
    voice->vm().allowMicrophone();
    ASSERT_TRUE(screen->microphoneGuide());
    EXPECT_TRUE(screen->microphoneGuide()->isVisible());
    screen->microphoneGuide()->laterButton()->click();
    // Closing the guide may finish through queued events, so they run before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->viewModel().showsMicrophoneGuide());

    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = false; });
    EXPECT_FALSE(voice->isVisible());
}

TEST_F(AskAIScreenFromRegistry, ASavedPresetIsCountedAndListed)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        AskAIPreset preset;
        preset.command = QStringLiteral("translate");
        preset.systemPrompt = QStringLiteral("Translate into French.");
        prefs.presets.append(preset);
    });
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    // The row shows the number of stored presets as text.
    EXPECT_EQ(screen->textSection()->presetsRow()->valueText()->text(), "1");

    auto* presets = openPage<AskAIPresetsPage>(*screen, AskAIPage::presets);
    ASSERT_TRUE(presets);
    EXPECT_TRUE(showsText(*presets, QStringLiteral("/translate")));
    EXPECT_TRUE(showsText(*presets, QStringLiteral("Translate into French.")));

    // Opens an editor that is left without saving, so its draft must not reach the store or the
    // count.
    presets->newButton()->click();
    ASSERT_TRUE(presets->editor());
    screen->backButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->textSection()->presetsRow()->valueText()->text(), "1") << "an unsaved new preset counts for nothing";
}

TEST_F(AskAIScreenFromRegistry, TheTextAdvancedPageEditsTheStoredSystemPrompt)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.defaultSystemPrompt = QStringLiteral("Answer briefly.");
    });
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    auto* advanced = openPage<AskAITextAdvancedPage>(*screen, AskAIPage::textAdvanced);
    ASSERT_TRUE(advanced);
    auto* field = advanced->findChild<AskAIPromptField*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Answer briefly.");

    // The text is stored as it changes, with no save step, and {weekday} stays a token: it is not
    // filled in when stored.
    field->editor()->setPlainText(QStringLiteral("Answer in one line. Today is {weekday}."));
    EXPECT_EQ(store.prefs().defaultSystemPrompt, "Answer in one line. Today is {weekday}.");
    // Offered because the text now differs from the default. Resetting writes the default to the
    // store, after which there is no difference left and the button goes.
    ASSERT_TRUE(field->resetButton()->isVisible());
    field->resetButton()->click();
    EXPECT_EQ(store.prefs().defaultSystemPrompt, AskAIPrefs::defaultAskPrompt());
    EXPECT_FALSE(field->resetButton()->isVisible());

    // A change made elsewhere shows in the open field.
    store.update([](AskAIPrefs& prefs) { prefs.defaultSystemPrompt = QStringLiteral("Be terse."); });
    EXPECT_EQ(field->text(), "Be terse.");
}

TEST_F(AskAIScreenFromRegistry, TheVoiceAdvancedPageEditsTheGeneralPrompt)
{
    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    auto* advanced = openPage<AskAIVoiceAdvancedPage>(*screen, AskAIPage::voiceAdvanced);
    ASSERT_TRUE(advanced);
    // The voice prompt has its own place under talk and is separate from the text assistant's
    // defaultSystemPrompt.
    advanced->generalPromptField()->editor()->setPlainText(QStringLiteral("Keep it short."));
    EXPECT_EQ(store.prefs().talk.systemPrompt, "Keep it short.");
    EXPECT_TRUE(screen->backButton()->isVisible());
}

TEST_F(AskAIScreenFromRegistry, APageLeftJustBeforeTheScreenGoesGoesWithIt)
{
    // The main page's server section still waits for the keyring; a page that
    // outlived the screen would answer into a view model that is gone.
    store.update([](AskAIPrefs& prefs) { prefs.enabled = true; });
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    // A QPointer turns null when its widget is destroyed, so the page can still be asked about
    // after the screen is gone.
    QPointer<QWidget> mainPage = screen->page();
    // No events are run between this change and the reset below. Running them could remove the old
    // page early, and the test would no longer cover a page that is still waiting to leave.
    services->setAskAIPage(AskAIPage::presets);
    ASSERT_TRUE(mainPage) << "a page leaves later, as one of its rows may have asked for the change";
    screen.reset();
    EXPECT_FALSE(mainPage);
}

// Against the development server as the running local server, with a text,
// a vision and a voice model that can call tools, so every list is filled.
class AskAIScreenWithModels : public AskAIScreenFromRegistry {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};

    // Runs after the server member exists, so its port is known, and before googletest calls
    // SetUp(), which puts port and key into the configuration.
    AskAIScreenWithModels()
    {
        port = server.port();
        // Has to equal the key the server was started with above.
        apiKey = QStringLiteral("ask-key");
        const QString models = server.basePath() + QStringLiteral("/models/");
        // Each model is a folder with nothing but a config.json, whose model_type tells the kinds
        // apart. The render test expects "silent-voice" alone in the list of voice models.
        TestFiles::writeText(models + QStringLiteral("text-model/config.json"), R"({"model_type": "llama"})");
        TestFiles::writeText(models + QStringLiteral("vision-model/config.json"), R"({"model_type": "gemma3"})");
        TestFiles::writeText(models + QStringLiteral("silent-voice/config.json"), R"({"model_type": "whisper"})");
    }
};

// The rows under "Tool Calling" come and go with the switch at once, on every
// page that shows it, without the page being opened again.
TEST_F(AskAIScreenWithModels, ToolRowsFollowTheirSwitchOnTheVoicePageAndInANewPreset)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.talk.enabled = true;
        prefs.talk.model = QStringLiteral("silent-voice");
    });
    // Reports the development server's process as the running local server, so the screen has one
    // to load its models from.
    services->setServerState(ServerProcess::State::running(server.pid()));
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    // The pages are opened one by one inside the loop, since opening the second replaces the
    // first. A step that fails returns null, and the loop then stops with the page's name in the
    // message.
    struct Page {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Page pages[] = {
        {"voice advanced",
         [&]() -> QWidget* {
             auto* voice = openPage<AskAIVoiceAdvancedPage>(*screen, AskAIPage::voiceAdvanced);
             // The tool rows appear only some time after the page opens, so the test waits for
             // them instead of checking once.
             if (!voice || !waitUntil([&] { return voice->toolsGroup() != nullptr; }))
                 return nullptr;
             return voice;
         }},
        {"new preset",
         [&]() -> QWidget* {
             auto* presets = openPage<AskAIPresetsPage>(*screen, AskAIPage::presets);
             if (!presets)
                 return nullptr;
             presets->newButton()->click();
             return presets->editor();
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        QWidget* shown = page.open();
        ASSERT_TRUE(shown);
        QCoreApplication::processEvents();
        auto* rows = shown->findChild<AskAIToolRows*>();
        ASSERT_TRUE(rows);
        // The switch has to start off, or the first click below would turn it off and the checks
        // would be reversed.
        ASSERT_FALSE(rows->toolsSwitch()->isOn());
        EXPECT_FALSE(rows->choicesRow()->isVisibleTo(shown));
        rows->toolsSwitch()->click();
        EXPECT_TRUE(rows->toolsSwitch()->isOn());
        // Checked straight after the click, with no events in between: the row must appear within
        // the click.
        EXPECT_TRUE(rows->choicesRow()->isVisibleTo(shown));
        EXPECT_TRUE(rows->webSearchBox()->isVisibleTo(shown));
        rows->toolsSwitch()->click();
        EXPECT_FALSE(rows->choicesRow()->isVisibleTo(shown));
    }
}

// The screen and server come from the first base; the second adds GetParam() with the colour
// scheme.
class AskAIScreenRenders : public AskAIScreenWithModels, public testing::WithParamInterface<Appearance::Scheme> {
protected:

    // name("main") in the dark run gives "askai-parts-main-dark", so the two schemes do not share
    // a picture name.
    QString name(const char* page) const
    {
        return QStringLiteral("askai-parts-%1-%2")
            .arg(QString::fromUtf8(page),
                 GetParam() == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
};

TEST_P(AskAIScreenRenders, MainPageVoiceAdvancedAndPresets)
{
    // Set before the screen is made and kept to the end of the test, so every page is built and
    // drawn in the scheme under test.
    Appearance look(GetParam(), false);
    store.update([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.talk.enabled = true;
        prefs.defaultModel = QStringLiteral("text-model");
        prefs.talk.model = QStringLiteral("silent-voice");
        AskAIPreset preset;
        preset.command = QStringLiteral("translate");
        preset.model = QStringLiteral("vision-model");
        preset.systemPrompt = QStringLiteral("Translate the text into French and keep its tone.");
        prefs.presets.append(preset);
        // Has neither model nor prompt, so the picture shows a bare preset beside a complete one.
        AskAIPreset summary;
        summary.command = QStringLiteral("summarise");
        prefs.presets.append(summary);
    });
    services->setServerState(ServerProcess::State::running(server.pid()));
    auto screen = makeScreen();
    ASSERT_TRUE(screen);
    // The list has no value until it has loaded, which tells "not yet known" from "no voice
    // models".
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().voiceModels().has_value(); }));
    EXPECT_EQ(screen->viewModel().voiceModels(), QStringList{QStringLiteral("silent-voice")});
    render(*screen, name("main"));
    auto* voice = openPage<AskAIVoiceAdvancedPage>(*screen, AskAIPage::voiceAdvanced);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(waitUntil([&] { return voice->toolsGroup() != nullptr; })) << "the screen's tool rows, for a model that calls tools";
    // render() waits only for the screen's own loading, so the page's view model needs this wait
    // of its own.
    ASSERT_TRUE(waitUntil([&] { return !voice->vm().isLoading(); }));
    render(*screen, name("voice-advanced"));
    // Moving on replaces the voice page, so the voice pointer must not be used from here on.
    ASSERT_TRUE(openPage<AskAIPresetsPage>(*screen, AskAIPage::presets));
    render(*screen, name("presets"));
    ASSERT_TRUE(openPage<AskAITextAdvancedPage>(*screen, AskAIPage::textAdvanced));
    render(*screen, name("text-advanced"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, AskAIScreenRenders,
                         testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark));

}
