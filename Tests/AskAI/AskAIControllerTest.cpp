/*
 * Drives the Ask AI controller through test doubles for the shortcut and the panel, which record
 * what the controller asked of them. The tests change preferences through setPrefs and start the
 * controller themselves, because some of them check what holds before the start. Time is the
 * fixture's now value, moved by hand, so the idle rule is tested without waiting. Saved
 * preferences are read back from the store's file after a flush or a shutdown.
 */
#include "AskAIControllerFixture.h"

#include "AskAI/AskAIProfile.h"
#include "AskAI/GlobalHotKey.h"

#include "Support/FreePort.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The controller's own rules; nothing listens on the services' port.
class AskAIControllerTest : public testing::Test, public AskAIControllerFixture {
protected:
    AskAIControllerTest()
        : AskAIControllerFixture(freeLoopbackPort())
    {
    }

    void enable()
    {
        setPrefs([](AskAIPrefs& prefs) { prefs.enabled = true; });
    }

    // A conversation under way, so a reset shows as a cleared profile.
    void beginConversation()
    {
        // begin alone sets the profile; no question is sent, so this needs no server.
        controller->conversation().begin(AskAIProfile{QStringLiteral("echo"), {}, false, false, {}}, std::nullopt,
                                         PromptContext());
    }
};

// held is empty while no combination is registered. The steps follow its life: enabled but not
// started, started, changed, and switched off.
TEST_F(AskAIControllerTest, TheHotKeyFollowsStartEnabledAndTheShortcut)
{
    enable();
    EXPECT_FALSE(hotKey->held) << "nothing is registered before start";

    startController();
    ASSERT_TRUE(hotKey->held);
    EXPECT_EQ(*hotKey->held, HotKeyCombo::askDefault());

    // Differs from the default, so equality below proves that the new combination replaced the old
    // one.
    const HotKeyCombo other{40, 256, QStringLiteral("K")};
    setPrefs([&](AskAIPrefs& prefs) { prefs.hotKey = other; });
    EXPECT_EQ(hotKey->held, other);

    // Registering the same combination again would leave held as it was, so the count is what
    // shows a needless registration.
    const int before = hotKey->registrations;
    setPrefs([](AskAIPrefs& prefs) { prefs.talk.speechSpeed = 1.5; });
    setPrefs([](AskAIPrefs& prefs) { prefs.defaultModel = QStringLiteral("echo"); });
    EXPECT_EQ(hotKey->registrations, before) << "other preferences leave the shortcut alone";

    setPrefs([](AskAIPrefs& prefs) { prefs.enabled = false; });
    EXPECT_FALSE(hotKey->held);
}

TEST_F(AskAIControllerTest, ATakenShortcutReportsItsNameUntilARegistrationSucceeds)
{
    enable();
    // Set before the start, because startController makes the first attempt to register.
    hotKey->status = 10;  // another client holds the combination
    startController();
    ASSERT_TRUE(controller->hotKeyError());
    EXPECT_EQ(*controller->hotKeyError(),
              QStringLiteral("Ctrl+Alt+Space is already used by the system or another app. Choose a different shortcut."));

    controller->setHotKeysSuspended(true);
    EXPECT_FALSE(hotKey->held);
    EXPECT_TRUE(controller->hotKeyError()) << "a suspended shortcut keeps its last error";

    // The status changes while the shortcut is suspended. Resuming tries to register again, so the
    // new failure's text replaces the kept one.
    hotKey->status = GlobalHotKey::statusUnsupported;
    controller->setHotKeysSuspended(false);
    EXPECT_EQ(controller->hotKeyError(), GlobalHotKey::statusText(GlobalHotKey::statusUnsupported));

    hotKey->status = 0;
    // Tries again with no change of preferences; success clears the error.
    controller->applyHotKey();
    EXPECT_FALSE(controller->hotKeyError());

    hotKey->status = 10;
    controller->applyHotKey();
    // The error must be there before the switch-off, or the last check would prove nothing.
    ASSERT_TRUE(controller->hotKeyError());
    setPrefs([](AskAIPrefs& prefs) { prefs.enabled = false; });
    EXPECT_FALSE(controller->hotKeyError()) << "switching Ask AI off clears the error";
}

TEST_F(AskAIControllerTest, TheHotKeyTogglesThePanelAndSuspensionSilencesIt)
{
    enable();
    startController();
    ASSERT_TRUE(hotKey->press());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->visible);
    // Order matters in this list: the panel is shown first and then given the keyboard.
    EXPECT_EQ(panel->calls, (QStringList{"show", "focus"}));
    EXPECT_EQ(controller->sourceApp(), QStringLiteral("Editor"));

    // Up beside another window of ours that has the keyboard: the key brings it forward, with the keyboard.
    panel->keyboard = false;
    // Emptied so that the comparison below covers this key press alone.
    panel->calls.clear();
    ASSERT_TRUE(hotKey->press());
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->calls, (QStringList{"show", "focus"}));
    panel->keyboard = true;

    // Now the panel is both visible and has the keyboard, and in that state the same key hides it.
    ASSERT_TRUE(hotKey->press());
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->calls.last(), QStringLiteral("hide"));

    controller->setHotKeysSuspended(true);
    EXPECT_FALSE(hotKey->press()) << "no shortcut while a recorder listens";
    controller->setHotKeysSuspended(false);
    EXPECT_TRUE(hotKey->press());
    EXPECT_TRUE(panel->visible);

    setPrefs([](AskAIPrefs& prefs) { prefs.enabled = false; });
    EXPECT_FALSE(panel->visible) << "switching Ask AI off hides the panel at once";
    // Asks for the panel directly, not through the shortcut, so the controller's own check of the
    // preference is what refuses.
    controller->showPanel(true);
    EXPECT_FALSE(panel->visible) << "a disabled Ask AI never shows";
}

// Seconds since the panel was last hidden, and whether the conversation survives.
struct IdleCase {
    // The newConversationAfter preference, in seconds.
    double after;
    qint64 idleSeconds;
    bool keeps;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as IdleCase.
void PrintTo(const IdleCase& row, std::ostream* out)
{
    *out << row.idleSeconds << " s idle at " << row.after << " s";
}

class NewConversationRule : public AskAIControllerTest, public testing::WithParamInterface<IdleCase> {};

// With a limit of 300 s, 300 s idle keeps the conversation and 301 s clears it.
TEST_P(NewConversationRule, ResetsOnlyWhenTheIdleTimeIsStrictlyLonger)
{
    const IdleCase row = GetParam();
    setPrefs([&](AskAIPrefs& prefs) {
        prefs.enabled = true;
        prefs.newConversationAfter = row.after;
    });
    startController();
    controller->showPanel(false);
    // Begun after the first show, since that show clears whatever conversation it finds. The idle
    // time then counts from the hide below.
    beginConversation();
    controller->setDraft(QStringLiteral("half a question"));
    panel->hide(false);

    now = now.addSecs(row.idleSeconds);
    controller->showPanel(false);
    EXPECT_EQ(controller->conversation().profile().has_value(), row.keeps);
    EXPECT_EQ(controller->draft(), QStringLiteral("half a question")) << "a reset keeps the draft";
}

// A limit of 0 still keeps the conversation when the panel comes back with no time passed, and
// clears it after one second.
INSTANTIATE_TEST_SUITE_P(Boundary, NewConversationRule,
                         testing::Values(IdleCase{300, 299, true}, IdleCase{300, 300, true},
                                         IdleCase{300, 301, false}, IdleCase{0, 0, true}, IdleCase{0, 1, false},
                                         IdleCase{900, 600, true}),
                         [](const testing::TestParamInfo<IdleCase>& info) {
                             // GoogleTest wants unique names without punctuation. The cast drops
                             // the decimals that std::to_string would write for a double, so the
                             // first case is Idle299At300.
                             return "Idle" + std::to_string(info.param.idleSeconds) + "At" +
                                    std::to_string(qint64(info.param.after));
                         });

// The panel was not hidden before, so there is no idle time to compare; the first show clears the
// conversation regardless.
TEST_F(AskAIControllerTest, TheFirstShowAfterLaunchBeginsAfresh)
{
    enable();
    startController();
    beginConversation();
    controller->showPanel(false);
    EXPECT_FALSE(controller->conversation().profile());
}

TEST_F(AskAIControllerTest, LayoutIsPublishedOnlyWhenItChangesAndSavedThroughTheStore)
{
    int published = 0;
    QObject::connect(controller.get(), &AskAIController::layoutChanged, [&] { ++published; });
    controller->updatePanelLayout(720, 540);
    // The same size again must not emit the signal, which keeps the count at 1.
    controller->updatePanelLayout(720, 540);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(controller->panelWidth(), 720);
    EXPECT_EQ(controller->maxPanelHeight(), 540);

    controller->savePanelWidth(720);
    controller->savePanelPosition(AskAIPanelPosition{100, 900});
    // Writes the pending save now, so the file can be read on the next line.
    controller->flushPreferences();
    QJsonObject saved = TestFiles::readJsonObject(store.url());
    EXPECT_EQ(saved[QStringLiteral("panelWidth")].toDouble(), 720);
    EXPECT_EQ(saved[QStringLiteral("panelPosition")].toObject()[QStringLiteral("y")].toDouble(), 900);

    // No position removes the key from the file; it is not written as null.
    controller->savePanelPosition(std::nullopt);
    controller->flushPreferences();
    saved = TestFiles::readJsonObject(store.url());
    EXPECT_FALSE(saved.contains(QStringLiteral("panelPosition")));
}

TEST_F(AskAIControllerTest, OpeningTheSettingsHidesThePanelFirst)
{
    controller->openSettings();  // before start: no panel, no callback, no harm
    enable();
    startController();
    controller->showPanel(false);
    controller->openSettings();
    EXPECT_FALSE(panel->visible);
    // One and not two: the call before the start did not count.
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(AskAIControllerTest, ShutdownWritesThePendingSaveAndReleasesTheShortcut)
{
    enable();
    startController();
    controller->savePanelWidth(800);
    // Makes sure a save is still waiting, so that the write checked below is the work of shutdown.
    ASSERT_TRUE(store.isSavePending());
    controller->shutdown();
    EXPECT_FALSE(store.isSavePending());
    EXPECT_EQ(TestFiles::readJsonObject(store.url())[QStringLiteral("panelWidth")].toDouble(), 800);
    EXPECT_TRUE(hotKey->invalidated);
    EXPECT_FALSE(hotKey->held);
    EXPECT_TRUE(talkHotKey->invalidated);
}

// The voice card and the text panel take turns: opening the card hides the panel, and the Ask AI
// key ends the voice conversation and brings the panel back.
TEST_F(AskAIControllerTest, TheVoiceCardHandsOverToTheTextPanelAndShutdownEndsIt)
{
    enable();
    setPrefs([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });  // no voice model: the card shows a failure
    startController();
    controller->showPanel(false);
    controller->talk().open();
    EXPECT_TRUE(controller->talk().phase().is(TalkAIController::PhaseCase::failed));
    EXPECT_EQ(panel->calls.last(), QStringLiteral("hide animated"));  // opening the card faded the panel out
    ASSERT_TRUE(hotKey->press());  // the Ask AI key during a voice conversation
    EXPECT_TRUE(controller->talk().phase().is(TalkAIController::PhaseCase::idle));
    EXPECT_TRUE(panel->calls.contains(QStringLiteral("show animated")));
    EXPECT_TRUE(panel->visible);

    // Opened again so that shutdown has a voice conversation to end.
    controller->talk().open();
    controller->shutdown();
    EXPECT_TRUE(controller->talk().phase().is(TalkAIController::PhaseCase::idle));
    EXPECT_TRUE(talkHotKey->invalidated);
}

}
