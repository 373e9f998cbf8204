/*
 * Checks the controller's rules one by one: when it may open, what stops a start, how muting,
 * preferences, notices and errors change its phase, and what is copied. The tests set the
 * fixture's switches, such as permission or model, then call the controller and read its phase.
 * Calls such as finishTurn and performFailureAction change the phase before they return, so those
 * checks need no wait; what passes through the server or a timer is polled with waitUntil.
 * Preference changes reach a running session through prefsChanged, which the tests call themselves
 * with the old and new values.
 */
#include "TalkAIFixture.h"

#include <gtest/gtest.h>

namespace {

using Case = TalkAIController::PhaseCase;
using Action = TalkAIController::FailureAction;

// Adds two counters to the fixture: how often the controller announced an opening, and how many
// connections the server has recorded.
class TalkAIControllerTest : public testing::Test, public TalkAIFixture {
protected:
    int opened = 0;
    // GoogleTest calls this after the constructors, so the fixture has already created the
    // controller.
    void SetUp() override { controller->willOpen = [this] { ++opened; }; }
    // Asks the server on each call, so the number is current but costs a request.
    int connections() { return record()[QStringLiteral("connections")].toInt(); }
};

// The second open() is refused because the card is already showing: both the opening count and the
// panel's show count stay at 1.
TEST_F(TalkAIControllerTest, OpenDoesNothingWhileOffOrWhileTheCardShowsSomething)
{
    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = false; });
    controller->open();
    EXPECT_TRUE(is(Case::idle));
    EXPECT_EQ(opened, 0);
    store.update([](AskAIPrefs& prefs) { prefs.talk.enabled = true; });
    ASSERT_TRUE(openListening());
    controller->open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(panel->shows, 1);
}

// Each row breaks one condition for starting. The failure is there as soon as open() returns and
// no connection has been made, so these checks come before any network work.
TEST_F(TalkAIControllerTest, StartChecksFailWithTheirTextAndButton)
{
    struct Row {
        const char* name;
        // Takes the test object as a parameter, because the rows are captureless lambdas that
        // still have to change its members.
        std::function<void(TalkAIControllerTest&)> arrange;
        QString text;
        Action action;
    };
    const Row rows[] = {
        {"noModel", [](TalkAIControllerTest& t) { t.store.update([](AskAIPrefs& p) { p.talk.model.clear(); }); },
         QStringLiteral("Choose a voice model in Ask AI settings."), Action::appSettings},
        {"noVoiceModule", [](TalkAIControllerTest& t) { t.voiceUnavailable = QStringLiteral("Voice is not available."); },
         QStringLiteral("Voice is not available."), Action::none},
        {"noMicrophone", [](TalkAIControllerTest& t) { t.hasMicrophone = false; },
         QStringLiteral("No microphone found. Connect a microphone or headset and try again."), Action::none},
        {"denied", [](TalkAIControllerTest& t) { t.microphone = MicrophoneAccess::State::denied; },
         QStringLiteral("No microphone was found. Connect one, or check the input device in the sound settings."),
         Action::microphoneSettings},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange(*this);
        controller->open();
        EXPECT_EQ(controller->phase(), TalkAIController::Phase::failed(row.text));
        EXPECT_EQ(controller->failureAction(), row.action);
        EXPECT_EQ(connections(), 0);
        // Besides running the button's action, this returns the card to idle; without that the
        // next row's open() would do nothing.
        controller->performFailureAction();
        EXPECT_TRUE(is(Case::idle));
        // Undoes all four arrangements whichever row ran, so each row starts with only its own
        // fault.
        store.update([](AskAIPrefs& p) { p.talk.model = QStringLiteral("voice"); });
        voiceUnavailable.clear();
        hasMicrophone = true;
        microphone = MicrophoneAccess::State::authorized;
    }
    // Totals over all rows: one row leads to each settings page, and the two with Action::none
    // open neither.
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(microphoneSettingsOpened, 1);
}

TEST_F(TalkAIControllerTest, AudioThatWillNotStartFailsWithItsReason)
{
    // The fake backend throws from startEngine, and the text of that error ends up in the
    // parentheses of the message.
    devices.refuseStart = true;
    controller->open();
    ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
    EXPECT_EQ(controller->phase().message,
              QStringLiteral("Couldn't start the microphone or speakers. (The device is busy.)"));
    EXPECT_EQ(controller->failureAction(), Action::microphoneSettings);
    EXPECT_TRUE(waitUntil([&] { return record()[QStringLiteral("open")].toInt() == 0; }));  // the connection closed
}

// The fixture answers the permission request after 100 ms. The card is closed before that, and the
// 300 ms wait outlasts the answer, so a late grant would show up as a connection or a changed
// phase.
TEST_F(TalkAIControllerTest, APermissionAnswerAfterTheCardClosedDoesNothing)
{
    microphone = MicrophoneAccess::State::notDetermined;
    controller->open();
    EXPECT_TRUE(is(Case::connecting));
    controller->endSession(false);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(is(Case::idle));
    EXPECT_EQ(connections(), 0);

    // The state is still notDetermined, so the request is made again and this time refused.
    microphoneGranted = false;
    controller->open();
    ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
    EXPECT_EQ(controller->failureAction(), Action::microphoneSettings);
}

TEST_F(TalkAIControllerTest, TheShortcutClosesWhateverTheCardShowsAndOpensWhenIdle)
{
    ASSERT_TRUE(hotKey->held.has_value());
    // Without a model the first press fails at once, which gives the second press a failed card to
    // close with no server involved.
    store.update([](AskAIPrefs& p) { p.talk.model.clear(); });
    hotKey->press();
    EXPECT_TRUE(is(Case::failed));
    hotKey->press();
    EXPECT_TRUE(is(Case::idle));
    EXPECT_EQ(panel->hides, std::vector<bool>({false}));
    store.update([](AskAIPrefs& p) { p.talk.model = QStringLiteral("voice"); });
    hotKey->press();
    EXPECT_TRUE(waitUntil([&] { return is(Case::listening); }));
}

// A failed registration leaves an error behind; switching talk off has to clear that as well as
// end the session and give up the shortcut.
TEST_F(TalkAIControllerTest, SwitchingTalkOffEndsTheConversationAndReleasesTheShortcut)
{
    hotKey->status = 10;
    controller->applyHotKey();
    ASSERT_TRUE(controller->hotKeyError().has_value());
    ASSERT_TRUE(openListening());
    // A copy taken before the update, since prefsChanged needs the old values next to the new
    // ones.
    const TalkPrefs before = store.prefs().talk;
    store.update([](AskAIPrefs& p) { p.talk.enabled = false; });
    controller->prefsChanged(before, store.prefs().talk);
    EXPECT_TRUE(is(Case::idle));
    EXPECT_FALSE(hotKey->held.has_value());
    EXPECT_FALSE(controller->hotKeyError().has_value());
}

TEST_F(TalkAIControllerTest, TheSessionIsConfiguredWithTheVoiceAndTheOfferedTools)
{
    struct Row {
        const char* name;
        QString voice;
        bool tools;
        QJsonObject output;
        QStringList toolNames;
    };
    const Row rows[] = {
        {"plain", QString(), false, QJsonObject {}, {}},
        {"voiceAndTools", QStringLiteral("alloy"), true, QJsonObject {{QStringLiteral("voice"), QStringLiteral("alloy")}},
         {QStringLiteral("web_search"), QStringLiteral("fetch_url"), QStringLiteral("capture_screen")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.update([&](AskAIPrefs& p) {
            p.talk.voice = row.voice;
            p.talk.tools.enabled = row.tools;
            p.talk.tools.screenCapture = true;
        });
        ASSERT_TRUE(openListening());
        // Takes the newest update, whatever the earlier row left in the record.
        const QJsonObject session = messagesOf(QStringLiteral("session.update")).back()[QStringLiteral("session")].toObject();
        EXPECT_EQ(session[QStringLiteral("audio")][QStringLiteral("output")].toObject(), row.output);
        EXPECT_EQ(session.contains(QStringLiteral("tools")), !row.toolNames.isEmpty());
        QStringList names;
        // The names are compared as a list, so their order matters as well.
        for (const QJsonValue& tool : session[QStringLiteral("tools")].toArray())
            names.append(tool[QStringLiteral("name")].toString());
        EXPECT_EQ(names, row.toolNames);
        EXPECT_FALSE(session[QStringLiteral("instructions")].toString().isEmpty());
        controller->endSession(false);
    }
}

// The preference of 5000 watts is above the limit and goes out as 1000. The comparison covers the
// whole query, so an extra parameter or another order fails too.
TEST_F(TalkAIControllerTest, TheConnectionNamesTheModelAndTheClampedPowerLimit)
{
    store.update([](AskAIPrefs& p) {
        p.talk.gpuPowerLimitEnabled = true;
        p.talk.gpuPowerLimitWatts = 5000;
    });
    ASSERT_TRUE(openListening());
    const QList<QJsonObject> upgrades = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/v1/realtime"));
    ASSERT_EQ(upgrades.size(), 1);
    EXPECT_EQ(upgrades.front()[QStringLiteral("query")].toArray(),
              (QJsonArray {QJsonArray {QStringLiteral("model"), QStringLiteral("voice")},
                           QJsonArray {QStringLiteral("gpu_power_limit_w"), QStringLiteral("1000")}}));
}

// The speed is applied twice: at the start of the session from the stored preference, and at once
// when prefsChanged reports a new value.
TEST_F(TalkAIControllerTest, ANewSpeechSpeedReachesTheRunningConversation)
{
    store.update([](AskAIPrefs& p) { p.talk.speechSpeed = 1.25; });
    ASSERT_TRUE(openListening());
    EXPECT_DOUBLE_EQ(devices.speed, 1.25);
    const TalkPrefs before = store.prefs().talk;
    store.update([](AskAIPrefs& p) { p.talk.speechSpeed = 0.8; });
    controller->prefsChanged(before, store.prefs().talk);
    EXPECT_DOUBLE_EQ(devices.speed, 0.8);
}

// Three toggles leave the input muted. The last one comes in the middle of a turn, so the audio
// already sent is cleared on the server and never committed.
TEST_F(TalkAIControllerTest, MutingWhileTheUserSpeaksDropsTheTurn)
{
    ASSERT_TRUE(openListening());
    controller->toggleMute();  // while listening: only the input
    EXPECT_TRUE(is(Case::listening));
    controller->toggleMute();
    frames(20, kQuiet);
    frames(10, kLoud);
    ASSERT_TRUE(is(Case::userSpeaking));
    controller->toggleMute();
    EXPECT_TRUE(is(Case::listening));
    ASSERT_TRUE(waitForMessages(QStringLiteral("input_audio_buffer.clear"), 1));
    // The fake's setInputMuted does nothing, so these 1.2 seconds of loud frames still arrive
    // through the tap and have to be dropped after it.
    frames(60, kLoud);  // ignored while muted
    EXPECT_TRUE(is(Case::listening));
    EXPECT_TRUE(messagesOf(QStringLiteral("input_audio_buffer.commit")).empty());
    EXPECT_TRUE(controller->isMuted());
}

// No quiet frames follow the speech, so it is finishTurn that moves the controller to thinking.
// While it is merely listening, the same call has no effect.
TEST_F(TalkAIControllerTest, SpaceEndsATurnOnlyWhileTheUserSpeaks)
{
    ASSERT_TRUE(openListening());
    controller->finishTurn();
    EXPECT_TRUE(is(Case::listening));
    frames(20, kQuiet);
    frames(15, kLoud);
    ASSERT_TRUE(is(Case::userSpeaking));
    controller->finishTurn();
    EXPECT_TRUE(is(Case::thinking));
    EXPECT_TRUE(waitForMessages(QStringLiteral("response.create"), 1));
}

TEST_F(TalkAIControllerTest, ASharedScreenSendsOneScreenshotPerTurnBeforeTheReplyIsAskedFor)
{
    controller->toggleScreenShare();  // no session: the model has not said it takes images
    EXPECT_FALSE(controller->isSharingScreen());
    ASSERT_TRUE(openListening());
    controller->toggleScreenShare();
    ASSERT_TRUE(controller->isSharingScreen());
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 1));
    std::vector<QString> order;
    // Appends are left out because their number depends on the audio; the remaining messages have
    // one fixed order. The screenshot goes between the commit and the request, so the reply can
    // take it into account.
    for (const QJsonObject& message : messages())
        if (typeOf(message) != QLatin1StringView("input_audio_buffer.append"))
            order.push_back(typeOf(message));
    EXPECT_EQ(order, std::vector<QString>({QStringLiteral("session.update"), QStringLiteral("input_audio_buffer.commit"),
                                           QStringLiteral("conversation.item.create"), QStringLiteral("response.create")}));
}

// The first notice would end at 0.6 s and the second, shown at 0.4 s, at 1.0 s. The check at 0.8 s
// falls between the two, so a first timer that cleared the newer notice would be caught.
TEST_F(TalkAIControllerTest, ANewerNoticeLivesItsFullTime)
{
    ASSERT_TRUE(openListening());
    captureAllowed = false;
    controller->toggleScreenShare();
    EXPECT_FALSE(controller->isSharingScreen());
    ASSERT_TRUE(controller->notice().has_value());
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    controller->toggleScreenShare();  // the second notice, 0.4 s into the first one's 0.6 s
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(controller->notice().has_value());  // the first timer has passed and left it
    EXPECT_TRUE(waitUntil([&] { return !controller->notice().has_value(); }, std::chrono::seconds(2)));
}

// An empty commit costs only the turn, and the session goes back to listening. A code the
// controller does not treat this way ends the session with the server's message.
TEST_F(TalkAIControllerTest, TurnErrorsEndTheTurnOtherErrorsTheSession)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("turn_errors"), QJsonArray {QStringLiteral("input_audio_buffer_commit_empty")}}});
    frames(20, kQuiet);
    frames(15, kLoud);
    // Moves the phase to thinking, so the wait for listening below cannot be met by the state
    // before the turn.
    controller->finishTurn();
    ASSERT_TRUE(waitUntil([&] { return is(Case::listening); }));

    script({{QStringLiteral("turn_errors"), QJsonArray {QStringLiteral("boom")}}});
    speakTurn();
    ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
    EXPECT_EQ(controller->phase().message, QStringLiteral("Scripted turn error"));
}

// The server's message, else its code, else a plain sentence: the card always says something.
TEST_F(TalkAIControllerTest, ASessionErrorAlwaysExplainsItself)
{
    struct Row {
        QJsonObject error;
        QString shown;
    };
    // Going down the rows, the message is used if it has text, then the code; empty strings count
    // as missing, as does an empty error object.
    const Row rows[] = {
        {{{"code", "server_error"}, {"message", "The model crashed."}}, QStringLiteral("The model crashed.")},
        {{{"code", "server_error"}, {"message", ""}}, QStringLiteral("server_error")},
        {{{"code", ""}, {"message", ""}},
         QStringLiteral("The voice server ended the conversation without giving a reason.")},
        {{}, QStringLiteral("The voice server ended the conversation without giving a reason.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QJsonDocument(row.error).toJson(QJsonDocument::Compact).toStdString());
        ASSERT_TRUE(openListening());
        script({{QStringLiteral("turn_errors"), QJsonArray {row.error}}});
        speakTurn();
        ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
        EXPECT_EQ(controller->phase().message, row.shown);
        // Closes the failed card so that the next row can open a session.
        controller->endSession(false);
    }
}

// The same code is retried while a session is being opened. Once the session has been announced it
// is final, so the server still counts one connection.
TEST_F(TalkAIControllerTest, ASessionLimitAfterTheAnnouncementFailsAtOnce)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("turn_errors"), QJsonArray {QStringLiteral("session_limit")}}});
    speakTurn();
    ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
    EXPECT_EQ(connections(), 1);
}

// The reply is held back for five real seconds, longer than the two-second wait at the end, so it
// cannot be what brings the controller back to listening. Moving the clock by 31 s does that.
TEST_F(TalkAIControllerTest, AResponseSilentForHalfAMinuteEndsAsFinished)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("reply_delay"), 5.0}});
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 1));
    ASSERT_TRUE(is(Case::thinking));
    clock = clock.addSecs(31);
    EXPECT_TRUE(waitUntil([&] { return is(Case::listening); }, std::chrono::seconds(2)));
}

TEST_F(TalkAIControllerTest, CopyingJoinsTheKeptRepliesAndTheHeardPart)
{
    ASSERT_TRUE(openListening());
    // With no reply kept yet, copying leaves the clipboard text alone and does not write an empty
    // string.
    controller->copyReplies();
    EXPECT_FALSE(copied.has_value());
    for (int turn = 1; turn <= 2; ++turn) {
        speakTurn();
        // Waiting for the reply count as well as the phase makes sure this turn's reply has been
        // kept before the next turn starts.
        ASSERT_TRUE(waitUntil([&] {
            playToEnd();
            return is(Case::listening) && controller->replies().size() == turn;
        }));
    }
    controller->copyReplies();
    const QString reply = QStringLiteral("Hello from the development server, speaking for the test.");
    // Replies are joined by a blank line and carry no trailing space, although the running
    // transcript puts one after each sentence.
    EXPECT_EQ(copied, reply + QStringLiteral("\n\n") + reply);
}

}
