/*
 * Drives the Ask AI settings widgets as a user would, by clicks, keys and edits, and checks both
 * what they show and what they write back. The fixture starts a real controller over test
 * services; makeScreen builds the screen on top of it with the key and microphone reads replaced.
 * Preferences are mostly set before the screen is built, and tests wait for model loads and key
 * reads, which finish later through the event loop. Rows and guide sheets are also tested alone,
 * with lambdas over local variables in place of the stored preferences. Many tests end by
 * rendering their widgets in the light and dark schemes.
 */
#include "AskAI/AskAIControllerFixture.h"

#include "AppView/Screens/AskAISettings/AskAIScreen.h"
#include "AppView/Screens/AskAISettings/AskAIServerSection.h"
#include "AppView/Screens/AskAISettings/AskAITextAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAITextSection.h"
#include "AppView/Screens/AskAISettings/AskAIToolRows.h"
#include "AppView/Screens/AskAISettings/ClipboardGuideSheet.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceSection.h"
#include "AppView/Screens/Common/GPUPowerGuideButton.h"
#include "AppView/Screens/AskAISettings/GPUPowerLimitRow.h"
#include "AppView/Screens/AskAISettings/MicrophoneGuideSheet.h"
#include "AppView/Screens/AskAISettings/ScreenCaptureGuideSheet.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "AskAI/Views/HotKeyRecorder.h"

#include "AppView/AskAISettingsStandIns.h"
#include "AppView/ScreenRender.h"
#include "Support/DevServer.h"
#include "Support/FakeTalkAI.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Replaces the read of the remote API key, so the screen finds no key and the tests do not depend
// on what the machine's keyring holds.
QCoro::Task<std::optional<QString>> noKey() { co_return std::nullopt; }

// Every text a page holds, shown or not: its labels, button titles, segment labels and tooltips.
QStringList textsOf(const QWidget& root)
{
    QStringList texts;
    // findChildren goes down through the whole tree but leaves out root itself, so a tooltip on
    // root is not collected.
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        texts << widget->toolTip();
        if (const auto* text = qobject_cast<const ThemeText*>(widget))
            texts << text->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        // The loop has no count to go by: it relies on labelAt giving an empty string past the
        // last segment.
        if (const auto* segmented = qobject_cast<const Segmented*>(widget))
            for (int i = 0; !segmented->labelAt(i).isEmpty(); ++i)
                texts << segmented->labelAt(i);
    }
    // Widgets without a tooltip or title have added empty strings, which are dropped here in one
    // go.
    texts.removeAll(QString());
    return texts;
}

const char* schemeName(Appearance::Scheme scheme)
{
    return scheme == Appearance::Scheme::dark ? "dark" : "light";
}

// The settings screen over a controller whose services point at `port`.
class AskAISettingsScreen : public testing::Test {
protected:
    // The number is the port of the local endpoint, as the voice row test reads it back. The tests
    // expect no server to answer there, which is how they reach the state without a model list.
    AskAIControllerFixture fixture{1};
    FakeTalkAI talk;

    // The controller has to run before a screen is made, and starting it also takes the global
    // shortcut that the recorder test expects to be held.
    void SetUp() override { fixture.startController(); }

    // The screen keeps references to the fixture's services and controller and a pointer to talk.
    // Tests hold the returned pointer in a local variable, so the screen goes before the fixture
    // does.
    std::unique_ptr<AskAIScreen> makeScreen(AskAIScreen::Parts parts = {})
    {
        AskAIScreenVM::Seams seams;
        seams.readRemoteKey = noKey;
        // Reports a microphone that has not been asked about yet, so turning voice on leads to the
        // guide whatever hardware the machine has.
        seams.readMicrophone = [] { return AskAIMicrophoneState::notDetermined; };
        auto screen = std::make_unique<AskAIScreen>(*fixture.services, *fixture.controller, &talk, std::move(parts),
                                                    std::move(seams));
        screen->setFixedWidth(720);
        // isVisible is true only when the ancestors are shown too, so without this the visibility
        // checks in the tests would fail or pass for the wrong reason.
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }

    // Builds a new screen for each scheme rather than reusing the caller's, so changes a test made
    // only in its own widgets do not reach the picture. Stored preferences and the requested page
    // do, because the services are shared.
    void render(const char* name, AskAIScreen::Parts parts = {})
    {
        for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            // Declared before the screen, so the scheme is in force while the widgets are built
            // and until after they are destroyed.
            Appearance look(scheme, false);
            // makeScreen moves from its own copy of parts, which leaves this one whole for the
            // second scheme.
            auto screen = makeScreen(parts);
            // Lets a running model load finish, so the picture shows the settled list or hint
            // instead of the loading state.
            waitUntil([&] { return !screen->viewModel().isLoading(); });
            QCoreApplication::processEvents();
            // Hints and rows may have come or gone during the load; the layout is brought up to
            // date before its height is measured.
            screen->layout()->activate();
            // Wrapped text makes the height depend on the width, so sizeHint serves only for a
            // layout that has no such dependency.
            const int height = screen->hasHeightForWidth() ? screen->heightForWidth(720) : screen->sizeHint().height();
            renderScreen(*screen, QSize(720, height),
                         QStringLiteral("askai-settings-%1-%2").arg(QString::fromUtf8(name), QString::fromUtf8(schemeName(scheme))));
        }
    }

    // A guide opened as the application opens it, over a settings window, and
    // rendered at the size it took: every wrapped line of it shows whole.
    template<class Sheet>
    void renderSheet(const char* name, const std::function<Sheet*(QWidget*)>& make)
    {
        for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance look(scheme, false);
            QWidget window;
            window.resize(720, 600);
            window.show();
            // The sheet has both a parent window and this owner. It is declared after the window
            // and therefore deleted first, which takes it off the window's child list and prevents
            // a second delete.
            std::unique_ptr<Sheet> sheet(make(&window));
            sheet->open();
            // One pass may leave follow-up events behind. In the variant without a settings tool,
            // a queued click adds a line, and the sheet then has to lay itself out and grow again.
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            EXPECT_EQ(sheet->width(), 420);
            EXPECT_EQ(sheet->height(), sheet->fittedHeight());
            // The template keyword is needed because the type of sheet depends on the parameter
            // Sheet; without it the compiler would read the angle bracket as less-than.
            for (const ThemeText* text : sheet->template findChildren<ThemeText*>()) {
                // Texts hidden within the sheet have no meaningful height and are skipped.
                if (text->isVisibleTo(sheet.get())) {
                    // A label lower than its wrapped text needs at its own width would cut off a
                    // line.
                    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
                }
            }
            renderScreen(*sheet, sheet->size(),
                         QStringLiteral("askai-guide-%1-%2").arg(QString::fromUtf8(name), QString::fromUtf8(schemeName(scheme))));
        }
    }
};

TEST_F(AskAISettingsScreen, BothOffShowsOnlyTheModes)
{
    auto screen = makeScreen();
    EXPECT_FALSE(screen->serverSection()->isVisible());
    EXPECT_FALSE(screen->textSection()->isVisible());
    EXPECT_FALSE(screen->unavailableHint()->isVisible());
    EXPECT_FALSE(screen->backButton()->isVisible());
    // With both assistants off there is no use for a model list, so none is requested.
    EXPECT_FALSE(screen->viewModel().isLoading());
    render("off");
}

TEST_F(AskAISettingsScreen, TextOnWithTheServerStoppedExplainsTheMissingList)
{
    // Set before makeScreen, so the screen finds these values when it is built.
    fixture.setPrefs([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.defaultModel = QStringLiteral("qwen-chat");
        // The contents of the presets do not matter; three of them make the row show "3".
        prefs.presets.append(AskAIPreset{});
        prefs.presets.append(AskAIPreset{});
        prefs.presets.append(AskAIPreset{});
    });
    auto screen = makeScreen();
    // The load has to fail first: the hint and the picker's fallback belong to the state after it.
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().modelsUnavailable(); }));
    EXPECT_TRUE(screen->unavailableHint()->isVisible());
    EXPECT_EQ(screen->unavailableHint()->textView()->text(), "Start the server to pick from installed models.");
    EXPECT_EQ(screen->textSection()->presetsRow()->valueText()->text(), "3");
    // Without a list the saved model is offered as it is, not as missing.
    EXPECT_EQ(screen->textSection()->modelPicker()->currentText(), "qwen-chat");
    render("text-local");
}

TEST_F(AskAISettingsScreen, RemoteModeShowsTheServerRowsAndTheClearTextHint)
{
    fixture.setPrefs([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.serverMode = AskAIServerMode::remote;
        // This address is still loopback, so the request stays on the machine, but the clear-text
        // rule counts it as another host, which is why the insecure hint shows.
        prefs.remoteAddress = QStringLiteral("127.0.0.2:1");
        prefs.gpuPowerLimitEnabled = true;
        prefs.gpuPowerLimitWatts = 25;
    });
    auto screen = makeScreen();
    AskAIServerSection& server = *screen->serverSection();
    EXPECT_TRUE(server.keyRow()->isVisible());
    EXPECT_TRUE(server.insecureHint()->isVisible());
    EXPECT_EQ(server.keyField()->field()->placeholderText(), "vorn-sk-…");
    // The key is read asynchronously; the checks on the field's state come after that read.
    ASSERT_TRUE(waitUntil([&] { return screen->serverViewModel()->keyLoaded(); }));
    EXPECT_TRUE(server.keyField()->isEnabled());
    EXPECT_EQ(server.keyField()->field()->echoMode(), QLineEdit::Password);
    server.eyeButton()->click();
    EXPECT_EQ(server.keyField()->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(server.eyeButton()->toolTip(), "Hide the API key");
    EXPECT_EQ(screen->textSection()->gpuRow()->wattsField()->text(), "25");
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().modelsUnavailable(); }));
    EXPECT_EQ(screen->unavailableHint()->textView()->text(),
              "Can't reach the other server. Check its address and API key.");
    render("text-remote");

    // Typing asks nothing; Enter or leaving the field does.
    QLineEdit* typed = server.addressField()->field();
    // setText does not emit textEdited, which Qt reserves for user input, so each keystroke is
    // imitated by emitting the signal by hand.
    for (const QString& text : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.2:2")}) {
        typed->setText(text);
        emit typed->textEdited(text);
    }
    // Each edit reaches the store at once, yet no load starts until editing is finished.
    EXPECT_EQ(fixture.store.prefs().remoteAddress, "127.0.0.2:2");
    EXPECT_FALSE(screen->viewModel().isLoading());
    emit typed->editingFinished();
    EXPECT_TRUE(screen->viewModel().isLoading());
    // The load key carries the address being asked, here the last one typed.
    EXPECT_EQ(screen->viewModel().loadKey().remoteAddress, "127.0.0.2:2");
    // Edits the address back while the load for port 2 is still running and without finishing the
    // edit. The connection test below names port 1, so it goes by the stored address and not by
    // the one last loaded.
    typed->setText("127.0.0.2:1");
    emit typed->textEdited("127.0.0.2:1");
    ASSERT_TRUE(waitUntil([&] { return !screen->viewModel().isLoading(); }));

    server.testButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->serverViewModel()->connectionWarning().has_value(); }));
    EXPECT_EQ(server.connectionRow()->warningText()->text(), "Couldn't reach 127.0.0.2:1.");
    EXPECT_TRUE(server.connectionRow()->warningText()->isVisible());
    // Here the same section is repainted under both schemes, since a new screen from render would
    // not have the failed connection test in it.
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        QCoreApplication::processEvents();
        renderScreen(server, QSize(720, server.hasHeightForWidth() ? server.heightForWidth(720) : server.sizeHint().height()),
                     QStringLiteral("askai-settings-server-failed-%1").arg(QString::fromUtf8(schemeName(scheme))));
    }
}

TEST_F(AskAISettingsScreen, TheServerSectionForgetsItsStateWhenBothAssistantsGoOff)
{
    fixture.setPrefs([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.serverMode = AskAIServerMode::remote;
    });
    auto screen = makeScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->serverViewModel()->keyLoaded(); }));
    // Reveals the key, so that there is something to forget when the section goes away.
    screen->serverViewModel()->toggleShowKey();
    // Voice is off as well, so this turns off the last assistant and the server section with it.
    screen->viewModel().setTextEnabled(false);
    EXPECT_FALSE(screen->serverSection()->isVisible());
    screen->viewModel().setTextEnabled(true);
    EXPECT_TRUE(screen->serverSection()->isVisible());
    // The revealed key is hidden again after the section returns, even though the screen itself
    // was not rebuilt.
    EXPECT_FALSE(screen->serverViewModel()->showKey());
    ASSERT_TRUE(waitUntil([&] { return screen->serverViewModel()->keyLoaded(); })) << "read again on its new appearance";
}

TEST_F(AskAISettingsScreen, SubPagesFollowTheRequestAndBackReturns)
{
    fixture.setPrefs([](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.defaultTools.enabled = true;
        prefs.defaultTools.screenCapture = true;
    });
    auto screen = makeScreen();
    int changes = 0;
    QObject::connect(fixture.services.get(), &AppServices::askAIPageChanged, [&] { ++changes; });
    // Space on the focusable row must open the page just as a click does; sendEvent delivers the
    // key before it returns, so the result can be checked directly.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(screen->textSection()->advancedRow(), &space);
    EXPECT_EQ(fixture.services->askAIPage(), AskAIPage::textAdvanced);
    // One request gives one signal; a second would mean the page was set twice.
    EXPECT_EQ(changes, 1);
    auto* advanced = qobject_cast<AskAITextAdvancedPage*>(screen->page());
    ASSERT_TRUE(advanced);
    EXPECT_TRUE(screen->backButton()->isVisible());
    // setCurrentIndex alone does not emit activated, which QComboBox keeps for choices made by the
    // user, so the signal is sent as well.
    advanced->newConversationPicker()->setCurrentIndex(0);
    emit advanced->newConversationPicker()->activated(0);
    EXPECT_EQ(fixture.store.prefs().newConversationAfter, 0);
    EXPECT_TRUE(advanced->toolRows()->screenBox()->isEnabled());
    // The services still ask for the advanced page, so the screens built here open on it.
    render("text-advanced");

    // Back clears the page request in the services, and the screen follows that by showing its
    // main sections again.
    screen->backButton()->click();
    EXPECT_EQ(fixture.services->askAIPage(), std::nullopt);
    EXPECT_TRUE(screen->textSection());
    // The request can also come from outside the screen, as here, without a click on any row.
    fixture.services->setAskAIPage(AskAIPage::presets);
    EXPECT_TRUE(screen->backButton()->isVisible());
}

TEST_F(AskAISettingsScreen, TextsNameThisComputerAndWriteShortcutsInWords)
{
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.enabled = true; });
    auto screen = makeScreen();
    EXPECT_EQ(screen->serverSection()->modePicker()->labelAt(0), "This Computer");
    QStringList texts = textsOf(*screen);
    EXPECT_TRUE(texts.contains("The server on this computer, or another Vorn server on your network."));
    EXPECT_TRUE(texts.contains("Saved in the system keyring, not in the Ask AI settings."));
    EXPECT_TRUE(texts.contains("Ctrl+Alt+Space")) << "the recorder";
    // The sub-page replaces the main sections, so its texts have to be gathered separately and
    // added to the first set.
    fixture.services->setAskAIPage(AskAIPage::textAdvanced);
    ASSERT_TRUE(qobject_cast<AskAITextAdvancedPage*>(screen->page()));
    texts += textsOf(*screen);
    EXPECT_TRUE(texts.contains("Enter sends the question and Shift+Enter adds a new line. Ctrl+Enter always sends."));
    // Looks for wording and key symbols of another platform. The word boundaries keep longer words
    // that merely contain "Mac" from matching.
    const QRegularExpression otherPlatform(QStringLiteral("\\bMac\\b|macOS|Keychain|[⌘⌥⇧⌃↩⎋]"));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(otherPlatform)) << text.toStdString();
}

TEST_F(AskAISettingsScreen, TheRecorderReleasesBothShortcutsWhileItRecords)
{
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.enabled = true; });
    auto screen = makeScreen();
    // Confirms the starting point: without a held shortcut the release below would prove nothing.
    ASSERT_TRUE(fixture.hotKey->held);
    screen->textSection()->recorder()->click();
    EXPECT_FALSE(fixture.hotKey->held);
    // The fake records each suspend call, so the list shows that talk's shortcut was released
    // once, and later given back once.
    EXPECT_EQ(talk.appliedWhileSuspended, QList<bool>{true});
    // Stopping the session without a new shortcut takes the old ones back.
    screen->textSection()->recorder()->session().stop();
    EXPECT_TRUE(fixture.hotKey->held);
    EXPECT_EQ(talk.appliedWhileSuspended, (QList<bool>{true, false}));

    // A status other than 0 makes the fake refuse the shortcut. Applying it again brings up the
    // error row, whose text ends with the advice to choose another one.
    fixture.hotKey->status = 1;
    fixture.controller->applyHotKey();
    EXPECT_TRUE(screen->textSection()->errorRow()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->textSection()->errorText()->text().endsWith(
        " Choose a different shortcut."));

    // Leaving the screen while recording gives both shortcuts back.
    fixture.hotKey->status = 0;
    screen->textSection()->recorder()->click();
    ASSERT_FALSE(fixture.hotKey->held);
    // Destroys the screen in the middle of a recording; nothing else stops the session.
    screen.reset();
    EXPECT_TRUE(fixture.hotKey->held);
    EXPECT_FALSE(talk.isHotKeySuspended());
}

TEST_F(AskAISettingsScreen, VoiceWithoutAMicrophonePresentsTheGuide)
{
    auto screen = makeScreen();
    ASSERT_EQ(screen->viewModel().microphone(), AskAIMicrophoneState::notDetermined);
    // With the microphone still undetermined, turning voice on opens the guide at once.
    screen->viewModel().setVoiceEnabled(true);
    ASSERT_TRUE(screen->microphoneGuide());
    EXPECT_TRUE(screen->microphoneGuide()->isVisible());
    screen->microphoneGuide()->laterButton()->click();
    // Closing the sheet reaches the view model by way of the event loop, so the flag is checked
    // after the events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->viewModel().showsMicrophoneGuide());
}

TEST_F(AskAISettingsScreen, SharedRowsForTheVoicePartsWriteTheVoicePreferences)
{
    AskAIScreen::Parts parts;
    // Filled by the callback while the screen is being built. The widget belongs to the screen, so
    // the pointer is good only as long as the screen lives.
    GPUPowerLimitRow* voiceRow = nullptr;
    parts.voiceSection = [&](AskAIScreen& screen) -> QWidget* {
        voiceRow = screen.makeVoiceGPURow(QStringLiteral("Caps GPU power while you talk."));
        return new ListGroup({voiceRow});
    };
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    auto screen = makeScreen(parts);
    ASSERT_TRUE(voiceRow);
    EXPECT_TRUE(screen->voiceSection()->isVisible());
    // The voice row and the text row are the same widget type over different preferences: the
    // click must set the talk flag and leave the text one alone.
    voiceRow->limitSwitch()->click();
    EXPECT_TRUE(fixture.store.prefs().talk.gpuPowerLimitEnabled);
    EXPECT_FALSE(fixture.store.prefs().gpuPowerLimitEnabled);
    EXPECT_EQ(voiceRow->wattsField()->text(), "10");
    // Local mode gives an endpoint on the fixture's port without a server having to answer there.
    const std::optional<AskAIEndpoint> endpoint = runTask(screen->viewModel().currentEndpoint());
    ASSERT_TRUE(endpoint);
    EXPECT_FALSE(endpoint->isRemote);
    EXPECT_EQ(endpoint->port, 1);
}

// The four lambdas read and write the switch and the watts, in that order, so the local variables
// stand where the preferences would be.
TEST(AskAIGPURow, WattsAreStoredAsTypedAndTheFieldFillsOnShow)
{
    bool on = false;
    qint64 watts = 10;
    GPUPowerLimitRow row({[&] { return on; }, [&](bool v) { on = v; }, [&] { return watts; },
                          [&](qint64 v) { watts = v; }},
                         false, QStringLiteral("Caps GPU power."));
    // Support is false and the limit is off, the one combination that locks the switch.
    EXPECT_FALSE(row.limitSwitch()->isEnabled());
    EXPECT_EQ(row.sublabelText()->text(), "This computer's GPU does not support a power limit.");
    on = true;
    // The row does not notice that the variable changed; refresh reads it again, and its argument
    // now reports the GPU as supported.
    row.refresh(true);
    EXPECT_TRUE(row.wattsField()->isVisibleTo(&row));
    EXPECT_EQ(row.wattsField()->text(), "10");
    // Types a text the way a user would and returns the watts stored afterwards, which shows
    // whether the text was accepted.
    const auto type = [&](const char* text) {
        row.wattsField()->field()->setText(QString::fromUtf8(text));
        emit row.wattsField()->field()->textEdited(QString::fromUtf8(text));
        return watts;
    };
    EXPECT_EQ(type("1"), 1);
    EXPECT_EQ(type("15"), 15);
    EXPECT_EQ(type("1500"), 1500);
    // Text that is no whole number leaves the last accepted value in place, so 1500 stays through
    // "12.5" and through the empty field.
    EXPECT_EQ(type("12.5"), 1500);
    EXPECT_EQ(type(""), 1500);
    EXPECT_EQ(type("+20"), 20);
    EXPECT_EQ(type("-3"), -3);
    // Set without textEdited, so the stored watts are still -3. The steps start from the field's
    // 999: the first gives 1000 and the second stays there, because stepping is limited where
    // typing is not.
    row.wattsField()->field()->setText("999");
    row.wattsField()->step(1);
    row.wattsField()->step(1);
    EXPECT_EQ(watts, 1000);
}

// Once the watts field shows, the text column is narrower: the voice
// sublabel needs a third line there, and gets it instead of an ellipsis.
TEST(AskAIGPURow, TheSublabelWrapsBesideTheWattsField)
{
    bool on = true;
    qint64 watts = 10;
    // The group takes the row over as its child, and the host takes the group, so no delete is
    // needed here.
    auto* row = new GPUPowerLimitRow({[&] { return on; }, [&](bool v) { on = v; }, [&] { return watts; },
                                      [&](qint64 v) { watts = v; }},
                                     true, AskAIVoiceSection::gpuPowerLimitSublabel(), new GPUPowerGuideButton);
    RenderHost host(new ListGroup({row}));
    host.setFixedWidth(720);
    host.show();
    QCoreApplication::processEvents();
    // The height that fits is known only after the first layout at this width; the second round of
    // events lets the rows settle into it.
    host.resize(720, host.heightForWidth(720));
    QCoreApplication::processEvents();
    ASSERT_TRUE(row->wattsField()->isVisible());
    const ThemeText* sublabel = row->sublabelText();
    // A free-standing copy with the same text and font tells how high the text would be with
    // nothing cut off at the width the row gave it.
    ThemeText whole(sublabel->text(), sublabel->font(), themeColor(&VORNTheme::textSecondary));
    const int needed = whole.heightForWidth(sublabel->width());
    // Guards the premise: if the sublabel fitted in two lines, the height check after it would
    // prove nothing.
    EXPECT_GT(needed, 2 * QFontMetrics(sublabel->font()).lineSpacing()) << "more than two lines at this width";
    EXPECT_GE(sublabel->height(), needed);
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        QCoreApplication::processEvents();
        renderScreen(host, host.size(), QStringLiteral("askai-gpu-row-watts-%1").arg(QString::fromUtf8(schemeName(scheme))));
    }
}

TEST(AskAIGuides, MicrophoneContinueClosesOnceAMicrophoneIsThere)
{
    AskAIMicrophoneState state = AskAIMicrophoneState::denied;
    // state is the answer the sheet has saved, and system is what a new check of the microphone
    // would report; the test moves them separately.
    AskAIMicrophoneState system = AskAIMicrophoneState::authorized;
    int opened = 0;
    MicrophoneGuideSheet::Access access;
    access.read = [&] { return state; };
    access.write = [&](AskAIMicrophoneState s) { state = s; };
    access.status = [&] { return system; };
    // Counts the call and, through the comma operator, returns false, meaning that no settings
    // tool could be opened. That is what makes the extra line appear.
    access.openSettings = [&] { return ++opened, false; };
    MicrophoneGuideSheet sheet(access);
    sheet.show();
    // While the saved state is denied, Continue stays locked even though the system would now
    // report authorized.
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
    sheet.settingsButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(sheet.noSettingsLine()->isVisibleTo(&sheet));
    // The sheet reads the state again on refresh, so changing the variable alone would not unlock
    // the button.
    state = AskAIMicrophoneState::notDetermined;
    sheet.refresh();
    ASSERT_TRUE(sheet.continueButton()->isEnabled());
    // The check now comes back denied: Continue saves that answer, keeps the sheet open and locks
    // itself.
    system = AskAIMicrophoneState::denied;
    sheet.continueButton()->click();
    // The answer is written some time after the click, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return state == AskAIMicrophoneState::denied; }));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
    state = AskAIMicrophoneState::notDetermined;
    sheet.refresh();
    system = AskAIMicrophoneState::authorized;
    sheet.continueButton()->click();
    // Once the check reports authorized, the sheet closes by itself and the new state is saved.
    ASSERT_TRUE(waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(state, AskAIMicrophoneState::authorized);
}

TEST_F(AskAISettingsScreen, GuideSheetsRender)
{
    // Returns a function that builds the sheet, as renderSheet needs a new one for each scheme.
    // The inner lambda copies settingsFound because it outlives the call that made it.
    const auto microphone = [](bool settingsFound) {
        return [settingsFound](QWidget* window) {
            MicrophoneGuideSheet::Access access;
            access.read = [] { return AskAIMicrophoneState::notDetermined; };
            access.write = [](AskAIMicrophoneState) {};
            access.status = [] { return AskAIMicrophoneState::notDetermined; };
            access.openSettings = [settingsFound] { return settingsFound; };
            auto* sheet = new MicrophoneGuideSheet(access, window);
            // The click is queued so that it runs after renderSheet has opened the sheet. A direct
            // click would add the line beforehand, and the growth of an open sheet would go
            // untested.
            if (!settingsFound)
                QMetaObject::invokeMethod(sheet->settingsButton(), &QAbstractButton::click, Qt::QueuedConnection);
            return sheet;
        };
    };
    renderSheet<MicrophoneGuideSheet>("microphone", microphone(true));
    // The line that no settings tool was found makes the open sheet taller.
    renderSheet<MicrophoneGuideSheet>("microphone-no-settings", microphone(false));
    renderSheet<ScreenCaptureGuideSheet>("screen", [](QWidget* window) { return new ScreenCaptureGuideSheet(window); });
    // Counts clipboard reads over the rendered sheets and the one below together. A total of 1
    // shows that opening a guide reads nothing and that only the test button does.
    int reads = 0;
    renderSheet<ClipboardGuideSheet>("clipboard", [&](QWidget* window) {
        return new ClipboardGuideSheet([&] { ++reads; }, window);
    });
    ClipboardGuideSheet clipboard([&] { ++reads; });
    clipboard.show();
    clipboard.testButton()->click();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(clipboard.isVisible());
}

// Under Wayland nothing can be allowed and a restart changes nothing: the
// notice and the guides say what works instead, and no restart is offered.
TEST_F(AskAISettingsScreen, UnderWaylandTheNoticesSayWhatWorks)
{
    // Keeps the setup unambiguous: with this variable empty, the session type set next is what
    // tells the code that it runs under Wayland.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    qputenv("XDG_SESSION_TYPE", "wayland");
    AskAIToolPrefs tools;
    tools.enabled = true;
    tools.screenCapture = true;
    // The last two arguments say that the model has vision and that the rows end their group.
    // Vision has to be there, or the notice would stay hidden.
    auto* rows = new AskAIToolRows(*fixture.services, {[&] { return tools; }, [&](const AskAIToolPrefs& t) { tools = t; }},
                                   true, true);
    ListGroup group({rows});
    group.setFixedWidth(720);
    group.show();
    ASSERT_TRUE(rows->screenNotice()->isVisible());
    // Comparing the complete list of texts also catches an additional line, which a search for the
    // expected one would miss.
    QStringList words;
    for (const ThemeText* text : rows->screenNotice()->findChildren<ThemeText*>())
        words << text->text();
    EXPECT_EQ(words, QStringList{"Screen Capture needs an X11 session. Under Wayland, Ask AI can't see your screen."});
    QStringList buttons;
    for (const VORNButton* button : rows->screenNotice()->findChildren<VORNButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, QStringList{"How…"}) << "no restart: it cannot help";
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        QCoreApplication::processEvents();
        renderScreen(group, QSize(720, group.heightForWidth(720)),
                     QStringLiteral("askai-settings-tools-wayland-%1").arg(QString::fromUtf8(schemeName(scheme))));
    }
    const auto titleOf = [](const QWidget& sheet) { return sheet.windowTitle(); };
    // The guides are made after the session type is set, and their titles follow it.
    ScreenCaptureGuideSheet screenGuide;
    EXPECT_EQ(titleOf(screenGuide), "Use an X11 Session");
    MicrophoneGuideSheet::Access access;
    // Under Wayland the title tells the user to connect a microphone, since there is no permission
    // to grant.
    access.read = [] { return AskAIMicrophoneState::denied; };
    access.write = [](AskAIMicrophoneState) {};
    access.status = [] { return AskAIMicrophoneState::denied; };
    MicrophoneGuideSheet microphoneGuide(access);
    EXPECT_EQ(titleOf(microphoneGuide), "Connect a Microphone");
    renderSheet<MicrophoneGuideSheet>("microphone-wayland",
                                      [&](QWidget* window) { return new MicrophoneGuideSheet(access, window); });
    renderSheet<ScreenCaptureGuideSheet>("screen-wayland",
                                         [](QWidget* window) { return new ScreenCaptureGuideSheet(window); });
    fixture.setPrefs([](AskAIPrefs& prefs) { prefs.enabled = true; });
    render("text-wayland");
    qunsetenv("XDG_SESSION_TYPE");
}

TEST_F(AskAISettingsScreen, ToolRowsLockScreenCaptureWithoutAVisionModel)
{
    AskAIToolPrefs tools;
    tools.enabled = true;
    tools.screenCapture = true;
    // No vision, last in the group, and a permission check that says no, so both requirements for
    // screen capture are unmet at the start.
    auto* rows = new AskAIToolRows(*fixture.services, {[&] { return tools; }, [&](const AskAIToolPrefs& t) { tools = t; }}, false,
                       true, [] { return false; });
    ListGroup group({rows});
    group.setFixedWidth(720);
    group.show();
    EXPECT_FALSE(rows->screenBox()->isEnabled());
    // Locking the box does not clear the saved choice; it applies again once a vision model is
    // picked.
    EXPECT_TRUE(rows->screenBox()->isChecked());
    EXPECT_EQ(rows->screenDetail()->text(), "Needs a vision (VLM) model.");
    EXPECT_FALSE(rows->screenNotice()->isVisible());
    // The argument reports that the model now has vision, which leaves the permission as the one
    // thing missing and brings up the notice.
    rows->refresh(true);
    EXPECT_TRUE(rows->screenNotice()->isVisible());
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance look(scheme, false);
        QCoreApplication::processEvents();
        renderScreen(group, QSize(720, group.hasHeightForWidth() ? group.heightForWidth(720) : group.sizeHint().height()),
                     QStringLiteral("askai-settings-tools-notice-%1").arg(QString::fromUtf8(schemeName(scheme))));
    }
    int relaunches = 0;
    // Replaces the real restart with a counter, since the loop below clicks each button in the
    // notice, including the one that relaunches.
    fixture.services->relaunchApp = [&] { ++relaunches; };
    for (VORNButton* button : rows->screenNotice()->findChildren<VORNButton*>())
        button->click();
    // One button relaunched and another opened the guide, so the two actions are not tied to the
    // same click.
    EXPECT_EQ(relaunches, 1);
    ASSERT_TRUE(rows->guide());
    EXPECT_TRUE(rows->guide()->isVisible());
    rows->guide()->doneButton()->click();
    // The guide is let go through the event loop, and guide() is null only after that.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows->guide());
    // Web search is on in new tool preferences, so a single click turns it off and the row writes
    // that straight into tools.
    rows->webSearchBox()->click();
    EXPECT_FALSE(tools.webSearch);
    rows->toolsSwitch()->click();
    EXPECT_FALSE(tools.enabled);
    // Called without an argument, refresh reads the preferences again; with the tools off, the row
    // of choices goes away.
    rows->refresh();
    EXPECT_FALSE(rows->choicesRow()->isVisible());
}

}
