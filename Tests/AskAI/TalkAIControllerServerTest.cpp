/*
 * Drives a voice controller through conversations with the development server's realtime endpoint,
 * then checks both its own state and the client messages the server recorded. A test opens a
 * session, scripts what the server does next, feeds microphone frames and waits for a message type
 * before reading the record. The sound devices are fakes, so a test sets how much was heard
 * through devices.played and fires device changes itself. Time runs on two clocks: the limit on
 * idle listening reads the clock member, which only a test moves, while server delays and fixed
 * waits take real time.
 */
#include "TalkAIFixture.h"

#include <gtest/gtest.h>

namespace {

using Case = TalkAIController::PhaseCase;

// GoogleTest builds a new object for each TEST_F, so controller, devices and clock start fresh.
// Rows looped inside one test share them and have to undo what they changed.
class TalkAIControllerServerTest : public testing::Test, public TalkAIFixture {};

// Byte counts of the appends the server received before the first commit.
std::vector<int> appendsBeforeCommit(const std::vector<QJsonObject>& messages)
{
    std::vector<int> sizes;
    for (const QJsonObject& message : messages) {
        const QString type = TalkAIFixture::typeOf(message);
        // Audio of a later turn is left out; with no commit in the record, every append counts.
        if (type == QLatin1StringView("input_audio_buffer.commit"))
            break;
        // The record holds the length of the base64 text in place of the audio: 2560 / 4 * 3 =
        // 1920 bytes. Padding characters would count as bytes, so the result is exact for sizes
        // divisible by three.
        if (type == QLatin1StringView("input_audio_buffer.append"))
            sizes.push_back(message[QStringLiteral("audio")].toInt() / 4 * 3);  // base64 length to bytes
    }
    return sizes;
}

TEST_F(TalkAIControllerServerTest, TheFirstTurnSendsThePreRollThenCommitsAndAsksForAReply)
{
    ASSERT_TRUE(openListening());
    EXPECT_EQ(panel->shows, 1);
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 1));

    // Each messages() call fetches the record again, so one snapshot serves all the checks below.
    const std::vector<QJsonObject> seen = messages();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(typeOf(seen.front()), QStringLiteral("session.update"));
    const QJsonObject session = seen.front()[QStringLiteral("session")].toObject();
    // The key has to be present with an explicit null: a missing key gives an undefined value, for
    // which isNull() is false. With server turn detection off, the controller itself has to commit
    // the turn.
    EXPECT_TRUE(session[QStringLiteral("audio")][QStringLiteral("input")][QStringLiteral("turn_detection")].isNull());

    const std::vector<int> sizes = appendsBeforeCommit(seen);
    // Fatal, because the loop below indexes the first eight entries.
    ASSERT_GE(sizes.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(sizes[i], 1920) << i;  // seven from the pre-roll, the eighth completed by the first loud frame
    std::vector<QString> tail;
    bool committed = false;
    for (const QJsonObject& message : seen) {
        committed = committed || typeOf(message) == QLatin1StringView("input_audio_buffer.commit");
        if (committed)
            tail.push_back(typeOf(message));
    }
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[0], QStringLiteral("input_audio_buffer.commit"));
    EXPECT_EQ(tail[1], QStringLiteral("response.create"));
    EXPECT_TRUE(waitUntil([&] { return is(Case::speaking); }));
    // Audio that arrives after the player ran dry starts a new run: keep playing it all.
    EXPECT_TRUE(waitUntil([&] {
        // The end position is worked out from the chunks scheduled so far, so it is set again on
        // each poll.
        playToEnd();
        return is(Case::listening);
    }));
    EXPECT_EQ(controller->transcript(), QStringLiteral("Hello from the development server, speaking for the test. "));
    EXPECT_TRUE(controller->canCopyReplies());
}

// A refused session is tried again up to ten times, which makes 11 connections at most. After 10
// refusals the eleventh attempt gets in; with 11 that one is refused too and the controller fails.
// The count is 11 either way, so the final phase tells the rows apart.
TEST_F(TalkAIControllerServerTest, SessionLimitIsRetriedTenTimes)
{
    struct Row {
        int limits;
        bool succeeds;
    };
    for (const Row row : {Row {10, true}, Row {11, false}}) {
        SCOPED_TRACE(row.limits);
        // Starts the server's record afresh; otherwise the second row would count 22 connections.
        ASSERT_EQ(awaitReply(nam.sendCustomRequest(QNetworkRequest(server.url(QStringLiteral("/__dev/realtime"))),
                                                   "DELETE"))
                      .status,
                  200);
        script({{QStringLiteral("session_limit"), row.limits}});
        controller->open();
        // Accepts either outcome, so a wrong one shows up in the checks below and not as a
        // timeout.
        ASSERT_TRUE(waitUntil([&] { return is(Case::listening) || is(Case::failed); }));
        EXPECT_EQ(record()[QStringLiteral("connections")].toInt(), 11);
        if (row.succeeds)
            EXPECT_TRUE(is(Case::listening));
        else
            EXPECT_EQ(controller->phase(), TalkAIController::Phase::failed(QStringLiteral("Too many realtime sessions are open")));
        controller->endSession(false);
    }
}

// No quiet follows the speech, so the commit has to come from the length limit: 3100 frames of 480
// samples at 24 kHz are 62 seconds.
TEST_F(TalkAIControllerServerTest, AMinuteOfSpeechCommitsAtTheLongestTurn)
{
    ASSERT_TRUE(openListening());
    frames(20, kQuiet);
    frames(3100, kLoud);
    ASSERT_TRUE(waitForMessages(QStringLiteral("input_audio_buffer.commit"), 1));
    int bytes = 0;
    for (const int size : appendsBeforeCommit(messages()))
        bytes += size;
    // The pre-roll counts towards the limit, since the sum covers everything sent before the
    // commit.
    EXPECT_EQ(bytes, TalkAIController::kLongestTurnFrames * TalkAIController::kFrameBytes);
}

// The user speaks again after response.create but before any reply audio. The controller cancels
// the response and also has to discard a reply that starts after the cancel; truncating it at 0 ms
// tells the server that none of it was heard.
TEST_F(TalkAIControllerServerTest, ABargeInBeforeTheReplyThrowsTheLateReplyAway)
{
    struct Row {
        const char* name;
        bool late;  // the cancelled reply starts all the same, or ends without starting
    };
    for (const Row row : {Row {"late", true}, Row {"neverStarted", false}}) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(awaitReply(nam.sendCustomRequest(QNetworkRequest(server.url(QStringLiteral("/__dev/realtime"))),
                                                   "DELETE"))
                      .status,
                  200);
        ASSERT_TRUE(openListening());
        // The one-second delay leaves room to interrupt: frames() hands over its 400 ms of sound
        // without waiting in real time.
        script({{QStringLiteral("reply_delay"), 1.0}, {QStringLiteral("late_reply"), row.late}});
        speakTurn();
        ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 1));
        frames(20, kLoud);  // talking over the awaited reply
        ASSERT_TRUE(is(Case::userSpeaking));
        ASSERT_TRUE(waitForMessages(QStringLiteral("response.cancel"), 1));
        if (row.late) {
            ASSERT_TRUE(waitForMessages(QStringLiteral("conversation.item.truncate"), 1));
            const QJsonObject truncate = messagesOf(QStringLiteral("conversation.item.truncate")).front();
            EXPECT_EQ(truncate[QStringLiteral("audio_end_ms")].toInt(), 0);
        } else {
            // No message marks a reply that never starts, so this waits longer than the one-second
            // delay. A predicate that is never true turns waitUntil into a fixed wait.
            waitUntil([] { return false; }, std::chrono::milliseconds(1500));
        }
        EXPECT_TRUE(devices.scheduled.empty());  // nothing of the cancelled reply was played
        EXPECT_TRUE(controller->transcript().isEmpty());

        frames(30, kQuiet);  // the new turn ends; its reply plays normally
        // The count covers the whole record, cancelled request included, so 2 means one new
        // request.
        ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 2));
        EXPECT_TRUE(waitUntil([&] { return is(Case::speaking); }));
        EXPECT_FALSE(devices.scheduled.empty());
        controller->endSession(false);
        // The fake devices outlive the session, and the next row expects this list to be empty.
        devices.scheduled.clear();
    }
}

// The clock stands still unless moved, so the idle time is 599 s and then 601 s, one on each side
// of the limit. The short real wait gives a premature end the chance to show.
TEST_F(TalkAIControllerServerTest, TenMinutesWithoutSpeechEndWithAFade)
{
    ASSERT_TRUE(openListening());
    clock = clock.addSecs(599);
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(is(Case::listening));
    clock = clock.addSecs(2);
    ASSERT_TRUE(waitUntil([&] { return is(Case::idle); }));
    EXPECT_EQ(panel->hides, std::vector<bool>({true}));
}

// The tool output goes out at once, but the request for the next reply is held back until the
// spoken part has been played.
TEST_F(TalkAIControllerServerTest, AToolRoundAnswersThenAsksAgainOnlyAfterTheSpokenPart)
{
    ASSERT_TRUE(openListening());
    // The call follows spoken words, and the end of the response lists it first.
    script({{QStringLiteral("tool_calls"),
             QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("web_search")},
                                      {QStringLiteral("arguments"), QStringLiteral(R"({"query":"weather"})")},
                                      {QStringLiteral("speak"), true}}}}});
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("conversation.item.create"), 1));
    const QJsonObject output = messagesOf(QStringLiteral("conversation.item.create")).front();
    EXPECT_EQ(output[QStringLiteral("item")][QStringLiteral("type")].toString(), QStringLiteral("function_call_output"));
    EXPECT_FALSE(output[QStringLiteral("item")][QStringLiteral("output")].toString().isEmpty());
    ASSERT_TRUE(controller->toolActivity().has_value());
    EXPECT_EQ(controller->toolActivity()->detail, QStringLiteral("weather"));

    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(messagesOf(QStringLiteral("response.create")).size(), 1u);  // the spoken part still plays
    // Puts the player a minute past the last scheduled sample, which releases the second request.
    playToEnd();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 2));
    const std::vector<QJsonObject> seen = messages();
    EXPECT_EQ(typeOf(seen.back()), QStringLiteral("response.create"));
    EXPECT_EQ(controller->replies().size(), 1);  // the spoken part, kept for copying
}

TEST_F(TalkAIControllerServerTest, TheScreenshotToolSendsItsImageRightAfterItsOutput)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("tool_calls"),
             QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("capture_screen")}}}}});
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 2));
    std::vector<QJsonObject> after;
    bool committed = false;
    // Leaving out the appends gives fixed positions: 0 the commit, 1 response.create, 2 the tool
    // output, 3 the image, 4 the second response.create.
    for (const QJsonObject& message : messages()) {
        committed = committed || typeOf(message) == QLatin1StringView("input_audio_buffer.commit");
        if (committed && typeOf(message) != QLatin1StringView("input_audio_buffer.append"))
            after.push_back(message);
    }
    ASSERT_GE(after.size(), 5u);
    EXPECT_EQ(after[2][QStringLiteral("item")][QStringLiteral("type")].toString(), QStringLiteral("function_call_output"));
    const QJsonObject image = after[3][QStringLiteral("item")].toObject();
    EXPECT_EQ(image[QStringLiteral("role")].toString(), QStringLiteral("user"));
    // The bytes come from picture(), which the fixture's tool runner uses as its screen capture.
    EXPECT_EQ(image[QStringLiteral("content")][0][QStringLiteral("image_url")].toString(),
              QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray("JPEG-BYTES").toBase64()));
    EXPECT_EQ(typeOf(after[4]), QStringLiteral("response.create"));
}

// Each response takes one scripted call. Four outputs go back, each followed by a new request,
// which makes 1 + 4 = 5 response.create messages; the fifth call gets a notice instead of an
// output.
TEST_F(TalkAIControllerServerTest, AFifthToolRoundIsNotAnsweredAndTheUserIsTold)
{
    ASSERT_TRUE(openListening());
    QJsonArray calls;
    for (int i = 0; i < 5; ++i)
        calls.append(QJsonObject {{QStringLiteral("name"), QStringLiteral("web_search")},
                                  {QStringLiteral("arguments"), QStringLiteral(R"({"query":"q"})")}});
    script({{QStringLiteral("tool_calls"), calls}});
    speakTurn();
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 5));
    // Both conditions belong in one poll, because a notice may last only 600 ms in this fixture.
    ASSERT_TRUE(waitUntil([&] { return is(Case::listening) && controller->notice().has_value(); }));
    EXPECT_EQ(messagesOf(QStringLiteral("conversation.item.create")).size(), 4u);
}

// In the test of the screenshot tool alone the same call goes through without a question; here a
// web search came before it in the conversation.
TEST_F(TalkAIControllerServerTest, AScreenshotAfterWebContentAsksOnTheCardFirst)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("tool_calls"),
             QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("web_search")},
                                      {QStringLiteral("arguments"), QStringLiteral(R"({"query":"q"})")}},
                         QJsonObject {{QStringLiteral("name"), QStringLiteral("capture_screen")}}}}});
    speakTurn();
    ASSERT_TRUE(waitUntil([&] { return controller->isAskingScreenshot(); }));
    // Only the search output has gone out; the screenshot call stays open until answerScreenshot
    // is called.
    EXPECT_EQ(messagesOf(QStringLiteral("conversation.item.create")).size(), 1u);
    controller->answerScreenshot(false);
    // The three requests are the turn itself, the one after the search and the one after the
    // refusal, which goes back to the model as an ordinary tool output.
    ASSERT_TRUE(waitForMessages(QStringLiteral("response.create"), 3));
    const std::vector<QJsonObject> items = messagesOf(QStringLiteral("conversation.item.create"));
    ASSERT_EQ(items.size(), 2u);  // no image follows a declined screenshot
    EXPECT_TRUE(items[1][QStringLiteral("item")][QStringLiteral("output")].toString().contains(
        QStringLiteral("declined")));
}

TEST_F(TalkAIControllerServerTest, AnAudioRestartTruncatesThePlayingReplyAtTheHeardPart)
{
    ASSERT_TRUE(openListening());
    // At this pace the reply is still arriving when the device changes, so there is a rest to keep
    // silent.
    script({{QStringLiteral("pace"), QStringLiteral("realtime")}});
    speakTurn();
    ASSERT_TRUE(waitUntil([&] { return devices.played.has_value(); }, std::chrono::seconds(10)));
    // The player's position counts samples at 24 kHz: 4800 / 24000 = 0.2 s, the 200 ms expected in
    // the truncate message.
    devices.played = 4800;  // 200 ms heard
    // The callback lives in the backend, whose destructor clears this pointer, so it is checked
    // before the call.
    ASSERT_NE(devices.configurationChange, nullptr);
    (*devices.configurationChange)();
    ASSERT_TRUE(waitForMessages(QStringLiteral("conversation.item.truncate"), 1));
    EXPECT_EQ(messagesOf(QStringLiteral("conversation.item.truncate")).front()[QStringLiteral("audio_end_ms")].toInt(),
              200);
    const std::size_t scheduled = devices.scheduled.size();
    waitUntil([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_EQ(devices.scheduled.size(), scheduled);  // the rest of that reply stays silent
}

// The only microphone goes: the card says no microphone works for as long as
// none does, and a microphone that comes later is used again.
TEST_F(TalkAIControllerServerTest, WhileNoMicrophoneWorksTheCardSaysSoUntilOneComes)
{
    ASSERT_TRUE(openListening());
    ASSERT_NE(devices.configurationChange, nullptr);
    // The restart now gets a default InputFormat. The controller then leaves no tap installed but
    // keeps the session listening.
    devices.noMicrophone = true;
    (*devices.configurationChange)();
    ASSERT_TRUE(controller->notice().has_value());
    const QString lost = *controller->notice();
    EXPECT_EQ(lost, QStringLiteral("No microphone is working. Connect one and the conversation goes on."));
    EXPECT_EQ(devices.tap, nullptr);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(controller->notice(), lost) << "it stays while nothing is heard";
    EXPECT_TRUE(is(Case::listening));

    devices.noMicrophone = false;
    ASSERT_NE(devices.configurationChange, nullptr) << "a later device change still restarts";
    (*devices.configurationChange)();
    EXPECT_EQ(controller->notice(), std::nullopt);
    EXPECT_NE(devices.tap, nullptr);
    speakTurn();
    EXPECT_TRUE(waitForMessages(QStringLiteral("response.create"), 1)) << "the user is heard again";
}

// This failure offers no settings button, yet performFailureAction still closes the card, without
// the fade.
TEST_F(TalkAIControllerServerTest, ALostConnectionFailsAndTheFailureButtonEndsIt)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("drop_mid_reply"), true}});
    speakTurn();
    ASSERT_TRUE(waitUntil([&] { return is(Case::failed); }));
    EXPECT_EQ(controller->phase().message,
              QStringLiteral("Lost the connection to the server. Make sure it is running."));
    EXPECT_EQ(controller->failureAction(), TalkAIController::FailureAction::none);
    controller->performFailureAction();
    EXPECT_TRUE(is(Case::idle));
    EXPECT_EQ(panel->hides, std::vector<bool>({false}));
}

}

namespace {

// Part of this reply was heard, so its audio is cut at that point and the text up to there is
// kept, unlike a reply interrupted before it starts.
TEST_F(TalkAIControllerServerTest, ABargeInDuringTheReplyCutsItAtTheHeardPart)
{
    ASSERT_TRUE(openListening());
    script({{QStringLiteral("pace"), QStringLiteral("realtime")}});
    speakTurn();
    // Adds up samples, not chunks, so the total can be compared with a player position.
    auto scheduled = [&] {
        qint64 total = 0;
        for (const auto& chunk : devices.scheduled)
            total += qint64(chunk.size());
        return total;
    };
    // Half a second of audio has to be scheduled first, or the position set below would lie beyond
    // what the player was given. 12000 / 24000 = 0.5 s gives the 500 ms expected in the truncate.
    ASSERT_TRUE(waitUntil([&] { return devices.played.has_value() && scheduled() >= 12000; }));
    devices.played = 12000;  // half a second heard
    frames(20, kLoud);
    ASSERT_TRUE(is(Case::userSpeaking));
    ASSERT_TRUE(waitForMessages(QStringLiteral("conversation.item.truncate"), 1));
    EXPECT_EQ(messagesOf(QStringLiteral("conversation.item.truncate")).front()[QStringLiteral("audio_end_ms")].toInt(),
              500);
    EXPECT_EQ(messagesOf(QStringLiteral("response.cancel")).size(), 1u);  // the server was still sending it
    ASSERT_EQ(controller->replies().size(), 1);
    // Where the cut falls in the text is not fixed here, so the check accepts any beginning of the
    // full sentence.
    EXPECT_TRUE(QStringLiteral("Hello from the development server, speaking for the test.")
                    .startsWith(controller->replies().front()));
    EXPECT_FALSE(controller->transcript().isEmpty());
}

}
