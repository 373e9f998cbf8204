/*
 * Tests the conversation without a network. A ScriptedStreamer plays prepared responses and
 * records the request bodies, a ScriptedRunner answers tool calls and records them, and a Gate can
 * hold a tool open while the test acts. A turn goes from send through rounds of text and tool
 * calls to its end, and the tests check what is shown, what is sent next and what later questions
 * carry as history. Stops, failures, the limit on requests, the question before a screenshot and
 * the handling of the prompt are covered as well.
 */
#include "AskAI/AskAIConversation.h"
#include "AskAI/AskAISendLoop.h"
#include "AskAI/ChatStreamError.h"

#include "Net/VORNTransportError.h"
#include "ScriptedChat.h"
#include "Support/RunTask.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include <random>

#include <gtest/gtest.h>

namespace {

using Role = ChatMessage::Role;
using Turn = AskAIConversation::Turn;

ChatStreamEvent text(const char* content)
{
    return ChatStreamEvent::content(QString::fromUtf8(content));
}

// Gives no id, so the conversation has to make one. The index keeps the calls of one response
// apart: two calls in one round need different indexes or they would be merged.
ChatStreamEvent call(const char* name, const char* arguments = "{}", qint64 index = 0)
{
    return callFragment(index, std::nullopt, QString::fromUtf8(name), QString::fromUtf8(arguments));
}

// Small but real, because tests compare its data URL with the one placed in the messages.
AskAIImage tinyImage()
{
    QImage pixel(2, 2, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    return *AskAIImage::makeNow(AskAIImage::Source::bytes(png), 64);
}

// Names web_search alone, yet tests below also script calls to fetch_url and capture_screen. The
// conversation passes those to the runner too; this list decides what a request offers.
const QList<ChatTool> kTools{{QStringLiteral("web_search"), QStringLiteral("search"), {}}};

class AskAIConversationTest : public testing::Test {
protected:
    AskAIConversation conversation;

    // The third profile value is allowThinking. The fourth turns on copying a finished answer to
    // the clipboard, which the tests of the clipboard set to true.
    void SetUp() override { begin(AskAIProfile{QStringLiteral("m"), QStringLiteral("Be brief."), false, false, {}}); }

    void begin(AskAIProfile profile) { conversation.begin(std::move(profile), std::nullopt, PromptContext()); }

    // Sends and waits for the turn to end; the turn as it ended.
    Turn answer(const std::shared_ptr<ScriptedStreamer>& streamer,
                const std::shared_ptr<ScriptedRunner>& runner = nullptr, const char* question = "question")
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(conversation.send(QString::fromUtf8(question), {}, std::nullopt, kTools, streamer, runner));
        EXPECT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }));
        return conversation.turns().last();
    }
};

TEST_F(AskAIConversationTest, ToolCallFragmentsAreMergedByIndex)
{
    auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{
        {{callFragment(1, std::nullopt, QStringLiteral("fetch_url"), QStringLiteral("{\"url\":\"http://exa")),
          callFragment(0, QStringLiteral("call_a"), QStringLiteral("wrong"), QStringLiteral("{\"query\":")),
          callFragment(1, std::nullopt, std::nullopt, QStringLiteral("mple.org/x\"}")),
          callFragment(0, std::nullopt, QStringLiteral("web_search"), QStringLiteral("\"cats\"}")),
          callFragment(2, QStringLiteral("call_nameless"), std::nullopt, QStringLiteral("{}"))}},
        {{text("Done")}}});
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{});
    const Turn turn = answer(streamer, runner);

    ASSERT_EQ(runner->calls().size(), 2);
    // Calls run in order of index and not of arrival; the first fragment to arrive had index 1.
    EXPECT_EQ(runner->calls()[0], (ChatToolCall{"call_a", "web_search", "{\"query\":\"cats\"}"}));
    const ChatToolCall fetch = runner->calls()[1];
    EXPECT_EQ(fetch.name, QStringLiteral("fetch_url"));
    EXPECT_EQ(fetch.arguments, QStringLiteral("{\"url\":\"http://example.org/x\"}"));
    // No fragment gave this call an id, so one was made: call_ and eight hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^call_[0-9a-f]{8}$")).match(fetch.id).hasMatch()) << fetch.id.toStdString();

    // One assistant message holding both calls, then one tool message for each of them.
    ASSERT_EQ(turn.exchanges.size(), 3);
    EXPECT_EQ(turn.exchanges[0].role, Role::assistant);
    EXPECT_EQ(turn.exchanges[0].toolCalls, runner->calls());
    EXPECT_EQ(turn.exchanges[1].toolCallID, QStringLiteral("call_a"));
    EXPECT_EQ(turn.exchanges[2].toolCallID, fetch.id);
    ASSERT_EQ(streamer->bodies().size(), 2);
    // The first two messages are the system prompt and the question. What follows in the second
    // request must be exactly the exchanges recorded with the turn.
    EXPECT_EQ(streamer->bodies()[1].messages.mid(2), turn.exchanges);
    ASSERT_EQ(turn.activities.size(), 2);
    EXPECT_EQ(turn.activities[0].text(), QStringLiteral("Searched the web: cats"));
    // The activity shows the host alone, without the scheme or the path.
    EXPECT_EQ(turn.activities[1].text(), QStringLiteral("Read example.org"));
    EXPECT_EQ(turn.answer, QStringLiteral("Done"));
    EXPECT_FALSE(turn.error);
}

// Pieces of one to eight code units, as a stream cuts them, halves of a code point too.
QList<ChatStreamEvent> streamedPieces(const QString& text, std::mt19937& random)
{
    std::uniform_int_distribution<qsizetype> size(1, 8);
    QList<ChatStreamEvent> pieces;
    for (qsizetype at = 0; at < text.size();) {
        // The last piece is cut down to what is left of the text.
        const qsizetype take = std::min(size(random), text.size() - at);
        pieces.append(ChatStreamEvent::content(text.sliced(at, take)));
        at += take;
    }
    return pieces;
}

TEST_F(AskAIConversationTest, TheReplyAfterAToolRoundIsTheLastRoundsTextHoweverTheAnswerArrived)
{
    // Both texts hold joined signs and emoji that take several code units, so a cut can fall
    // inside one of them. The start of the final reply must still be found at the right place.
    const QString first = QString::fromUtf8("नमस्ते! 😀 आप कैसे हैं?");
    const QString last = QString::fromUtf8("I ❤️ हिंदी 🇮🇳!");
    // A fixed seed makes a failure repeatable. The generator runs on from pass to pass, so each
    // pass draws new piece sizes.
    std::mt19937 random(7);
    for (int chunking = 0; chunking < 3; ++chunking) {
        // Each piece waits past a flush, so that each reaches the turn on its own.
        const auto pause = AskAIConversation::flushInterval + std::chrono::milliseconds(10);
        QList<ChatStreamEvent> round = streamedPieces(first, random);
        // The tool call ends the first round and makes the conversation send a second request.
        round.append(call("web_search", "{\"query\":\"x\"}"));
        auto streamer = std::make_shared<ScriptedStreamer>(
            QList<ScriptedResponse>{{round, nullptr, pause}, {streamedPieces(last, random), nullptr, pause}});
        auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{});
        const Turn turn = answer(streamer, runner);
        ASSERT_TRUE(turn.answer.startsWith(first)) << turn.answer.toStdString();
        EXPECT_EQ(turn.finalReply().toStdString(), last.toStdString()) << "chunking " << chunking;
        // Clears the turns, so the next pass does not carry this one as history.
        conversation.reset();
        begin(AskAIProfile{QStringLiteral("m"), QStringLiteral("Be brief."), false, false, {}});
    }
}

// "A", a blank line and "\n B \n" give the whole answer. The final reply starts at 3: one
// character of text and two line breaks.
TEST_F(AskAIConversationTest, RoundsJoinWithABlankLineAndScreenshotsFollowTheirToolMessages)
{
    begin(AskAIProfile{QStringLiteral("m"), QString(), false, true, {}});
    auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{
        {{text("A"), call("capture_screen", "{}", 0), call("capture_screen", "{}", 1)}}, {{text("\n B \n")}}});
    const AskAIImage shot = tinyImage();
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{
        {QStringLiteral("capture_screen"), AskAIToolResult{QStringLiteral("{\"ok\":true}"), shot, false}}});
    const Turn turn = answer(streamer, runner);

    EXPECT_EQ(turn.answer, QStringLiteral("A\n\n\n B \n"));
    EXPECT_EQ(turn.replyStart, 3);
    EXPECT_EQ(turn.finalReply(), QStringLiteral("\n B \n"));
    // One assistant message with two calls, two tool messages, and then a single user message with
    // both pictures. The pictures come after all the tool messages, not between them.
    ASSERT_EQ(turn.exchanges.size(), 4);
    EXPECT_EQ(turn.exchanges[3].role, Role::user);
    EXPECT_EQ(turn.exchanges[3].content, QStringLiteral("Screenshot from capture_screen."));
    EXPECT_EQ(turn.exchanges[3].imageURLs, (QStringList{shot.dataURL(), shot.dataURL()}));
    // The clipboard gets the reply trimmed, while finalReply and lastAnswer keep its spaces and
    // line breaks.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("B"));
    EXPECT_EQ(conversation.autoCopiedTurnID(), turn.id);
    EXPECT_EQ(conversation.lastAnswer(), QStringLiteral("\n B \n"));
}

TEST_F(AskAIConversationTest, AModelThatAlwaysCallsToolsStopsAtTheFifthRequest)
{
    // One response is listed but five requests receive it: the streamer plays it again once the
    // list is used up.
    auto streamer = std::make_shared<ScriptedStreamer>(
        QList<ScriptedResponse>{{{text("step"), call("web_search", "{\"query\":\"again\"}")}}});
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{});
    const Turn turn = answer(streamer, runner);

    // The indexes and counts below are written for a limit of five, so a change to maxRequests
    // means changing them too.
    ASSERT_EQ(streamer->bodies().size(), AskAIConversation::maxRequests);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(streamer->bodies()[i].tools, kTools) << i;
    EXPECT_TRUE(streamer->bodies()[4].tools.isEmpty());
    EXPECT_EQ(runner->calls().size(), 5) << "the fifth response's calls run too";
    EXPECT_FALSE(turn.error);
    EXPECT_FALSE(turn.isStreaming);
    EXPECT_TRUE(turn.finalReply().isEmpty()) << "no request follows the fifth round";
    // Five rounds, each with one assistant message and one tool message. The last pair is checked
    // below, because no later request carries it within this turn.
    ASSERT_EQ(turn.exchanges.size(), 10) << "and they are recorded with the turn";
    EXPECT_EQ(turn.exchanges[8].role, Role::assistant);
    EXPECT_EQ(turn.exchanges[8].toolCalls.size(), 1);
    EXPECT_EQ(turn.exchanges[9].role, Role::tool);
    EXPECT_EQ(turn.exchanges[9].toolCallID.value_or(QString()), turn.exchanges[8].toolCalls[0].id);
}

// The tools are passed to send as usual, but with no runner the request leaves them out. The call
// in the response is skipped and causes no second request.
TEST_F(AskAIConversationTest, WithoutARunnerNoToolIsOfferedAndCallsAreIgnored)
{
    auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("Hi"), call("web_search")}}});
    const Turn turn = answer(streamer);
    ASSERT_EQ(streamer->bodies().size(), 1);
    EXPECT_TRUE(streamer->bodies()[0].tools.isEmpty());
    EXPECT_EQ(streamer->bodies()[0].enableThinking, false);
    EXPECT_EQ(turn.answer, QStringLiteral("Hi"));
    EXPECT_TRUE(turn.exchanges.isEmpty());
}

TEST_F(AskAIConversationTest, SendIsRefusedWithoutAProfileOrWhileAnswering)
{
    auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("x")}}});
    // begin was not called on this one, so it has no profile; the refused question must not leave
    // a turn behind.
    AskAIConversation fresh;
    EXPECT_FALSE(fresh.send(QStringLiteral("q"), {}, std::nullopt, {}, streamer, nullptr));
    EXPECT_TRUE(fresh.turns().isEmpty());

    // The runner keeps the gate's address, so the gate has to outlive the held tool call. The test
    // opens it and waits for the turn to end before returning.
    Gate gate;
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{}, &gate);
    auto calling = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{call("web_search")}}, {{text("y")}}});
    ASSERT_TRUE(conversation.send(QStringLiteral("first"), {}, std::nullopt, kTools, calling, runner));
    // Refused because the first turn is still held at its tool; the count of turns below shows
    // that nothing was added.
    EXPECT_FALSE(conversation.send(QStringLiteral("second"), {}, std::nullopt, kTools, streamer, nullptr));
    ASSERT_EQ(conversation.turns().size(), 1);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }));
    EXPECT_EQ(conversation.turns()[0].answer, QStringLiteral("y"));
}

TEST_F(AskAIConversationTest, StopDuringAToolDropsItsLateResultAndSendsNothingMore)
{
    Gate gate;
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{}, &gate);
    auto streamer = std::make_shared<ScriptedStreamer>(
        QList<ScriptedResponse>{{{text("Looking"), call("web_search", "{\"query\":\"q\"}")}}, {{text("late")}}});
    ASSERT_TRUE(conversation.send(QStringLiteral("first"), {}, std::nullopt, kTools, streamer, runner));
    // Waits until the tool has been called, so that stop lands during the tool and not during the
    // text.
    ASSERT_TRUE(waitUntil([&] { return runner->calls().size() == 1; }));
    const qint64 generation = conversation.generation();
    conversation.stop();
    // Stopping a running turn raises the generation; the stop at the end of this test, with
    // nothing running, leaves it alone.
    EXPECT_GT(conversation.generation(), generation);
    const Turn stopped = conversation.turns().last();
    EXPECT_TRUE(stopped.wasStopped);
    EXPECT_FALSE(stopped.isStreaming);
    ASSERT_EQ(stopped.activities.size(), 1);
    // The activity is marked as ended although the gate still holds the tool itself.
    EXPECT_FALSE(stopped.activities[0].isRunning);

    // A new question while the old tool still runs streams normally.
    auto next = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("fresh")}}});
    const Turn second = answer(next, nullptr, "second");
    EXPECT_EQ(second.answer, QStringLiteral("fresh"));
    // The system prompt, the first question, the partial reply "Looking" and the new question. The
    // unfinished tool call adds no message.
    EXPECT_EQ(next->bodies()[0].messages.size(), 4) << "the stopped turn's partial reply is history";

    // Lets the old tool finish now, after the second turn has ended. Processing events gives its
    // result a chance to arrive, and the checks below show that neither turn changed.
    gate.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(streamer->bodies().size(), 1);
    EXPECT_EQ(conversation.turns().first(), stopped);
    EXPECT_EQ(conversation.turns().last(), second);

    const qint64 settled = conversation.generation();
    const QDateTime activity = conversation.lastActivity();
    conversation.stop();
    EXPECT_EQ(conversation.generation(), settled) << "stop with nothing streaming changes nothing";
    EXPECT_EQ(conversation.lastActivity(), activity);
}

// Once a web search has put outside text into the turn, a capture_screen call is held back until
// the user answers. Both answers are tried, first no and then yes, and the turn goes on to its
// reply either way.
TEST_F(AskAIConversationTest, AScreenshotAfterWebTextWaitsForTheUser)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Begins a conversation again for each pass.
        SetUp();
        auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{
            {{call("web_search", "{\"query\":\"q\"}")}}, {{call("capture_screen")}}, {{text("Seen")}}});
        auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{
            {QStringLiteral("capture_screen"), AskAIToolResult{QStringLiteral("{\"ok\":true}"), tinyImage(), false}}});
        ASSERT_TRUE(conversation.send(QStringLiteral("q"), {}, std::nullopt, kTools, streamer, runner));
        ASSERT_TRUE(waitUntil([&] { return conversation.screenshotQuestion().has_value(); }));
        EXPECT_EQ(conversation.screenshotQuestion(), conversation.turns().last().id);
        // The one call so far is the search; the screenshot has not reached the runner while the
        // question is open.
        EXPECT_EQ(runner->calls().size(), 1);
        conversation.answerScreenshotQuestion(allowed);
        ASSERT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }));

        const Turn turn = conversation.turns().last();
        EXPECT_EQ(runner->calls().size(), allowed ? 2 : 1);
        ASSERT_EQ(turn.activities.size(), 2);
        EXPECT_EQ(turn.activities[1].failed, !allowed);
        // Index 3 is the answer to capture_screen: the exchanges are the search call, its result,
        // the screenshot call and its result. After a refusal, the text tells the model that the
        // user declined.
        const QString toolAnswer = turn.exchanges[3].content;
        EXPECT_EQ(toolAnswer.contains(QStringLiteral("The user declined the screenshot.")), !allowed);
        EXPECT_EQ(toolAnswer.contains(QStringLiteral("\"user_action_required\":true")), !allowed);
        EXPECT_EQ(turn.answer, QStringLiteral("Seen"));
    }
}

// Here no web result comes before the screenshot, so the turn runs through with no answer from the
// user. If it did ask, the wait in answer would not end with the reply.
TEST_F(AskAIConversationTest, AScreenshotWithoutWebTextIsNotQuestioned)
{
    auto streamer =
        std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{call("capture_screen")}}, {{text("ok")}}});
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{});
    const Turn turn = answer(streamer, runner);
    EXPECT_FALSE(conversation.screenshotQuestion());
    EXPECT_EQ(runner->calls().size(), 1);
    EXPECT_EQ(turn.answer, QStringLiteral("ok"));
}

TEST_F(AskAIConversationTest, FailuresEndTheTurnWithTheirText)
{
    const struct {
        // An exception pointer lets transport errors and HTTP errors share one table.
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {std::make_exception_ptr(VORNTransportError(QNetworkReply::ConnectionRefusedError, "refused")),
         QStringLiteral("Can't reach the Vorn server. Make sure it is running.")},
        {std::make_exception_ptr(VORNTransportError(QNetworkReply::TimeoutError, "slow")),
         QStringLiteral("The server took too long to respond.")},
        {std::make_exception_ptr(ChatStreamError::http(401, QStringLiteral("no key"))),
         QStringLiteral("The server rejected the API key. Check Security settings.")},
        {std::make_exception_ptr(ChatStreamError::http(500, QStringLiteral("Model exploded"))),
         QStringLiteral("Model exploded")},
    };
    // Copying is switched on, so an unchanged clipboard proves that a failed turn is not copied.
    // The empty prompt also keeps a system message out of the count at the end.
    begin(AskAIProfile{QStringLiteral("m"), QString(), false, true, {}});
    // The clipboard is shared by all tests in the process, so it is given a known text first.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    for (const auto& failure : cases) {
        auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("Partial")}, failure.error}});
        const Turn turn = answer(streamer);
        EXPECT_EQ(turn.error, failure.text);
        // Text that arrived before the failure stays with the turn, next to the error.
        EXPECT_EQ(turn.answer, QStringLiteral("Partial"));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_FALSE(conversation.autoCopiedTurnID());
    auto streamer = std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("next")}}});
    EXPECT_EQ(streamer->bodies().size(), 0);
    answer(streamer);
    // The single message is the new question: the four failed turns before it are left out,
    // although each holds partial text.
    EXPECT_EQ(streamer->bodies()[0].messages.size(), 1) << "failed turns are no history";
}

// Builds three finished turns by hand and checks which of them become history. The failed one is
// dropped although it has text, and the stopped one is kept with its picture and partial reply.
TEST_F(AskAIConversationTest, MessagesCarryOnlyTurnsWithAReply)
{
    const AskAIImage image = tinyImage();
    Turn failed;
    failed.question = QStringLiteral("failed");
    failed.answer = QStringLiteral("half");
    failed.error = QStringLiteral("boom");
    Turn stopped;
    stopped.question = QStringLiteral("stopped");
    stopped.images = {image};
    stopped.answer = QStringLiteral("partial");
    stopped.wasStopped = true;
    Turn toolsOnly;
    toolsOnly.question = QStringLiteral("tools only");
    toolsOnly.answer = QStringLiteral("thinking\n\n");
    // "thinking" and two line breaks make 10 characters, so the final reply starts at the very end
    // and is empty. That drops the whole turn, its question and tool message included.
    toolsOnly.replyStart = 10;
    toolsOnly.exchanges = {{Role::tool, QStringLiteral("r"), {}, {}, QStringLiteral("c")}};

    // A prompt of nothing but white space counts as no prompt, so the expected list has no system
    // message.
    const AskAIProfile blank{QStringLiteral("m"), QStringLiteral(" \n\t "), false, false, {}};
    const QList<ChatMessage> list =
        AskAIConversation::messages(blank, {failed, stopped, toolsOnly}, QStringLiteral("now"), {image});
    const QList<ChatMessage> expected{
        {Role::user, QStringLiteral("stopped"), {image.dataURL()}, {}, std::nullopt},
        {Role::assistant, QStringLiteral("partial"), {}, {}, std::nullopt},
        {Role::user, QStringLiteral("now"), {image.dataURL()}, {}, std::nullopt},
    };
    EXPECT_EQ(list, expected);
    // The picture was encoded as PNG in tinyImage but is sent as JPEG.
    EXPECT_TRUE(image.dataURL().startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));

    // White space around a real prompt is trimmed before it is sent.
    const AskAIProfile spoken{QStringLiteral("m"), QStringLiteral("\n Be brief. \n"), false, false, {}};
    EXPECT_EQ(AskAIConversation::messages(spoken, {}, QStringLiteral("q"), {}).first(),
              (ChatMessage{Role::system, QStringLiteral("Be brief."), {}, {}, std::nullopt}));
}

// The placeholder {model} is filled in when the conversation begins. Later updates compare the
// unexpanded templates: the second profile has the same template, so the prompt still says "first"
// although the model is now "second". The third has a new template and is expanded with its own
// model.
TEST_F(AskAIConversationTest, ProfilesExpandTheirPromptOnceUnlessItChanges)
{
    begin(AskAIProfile{QStringLiteral("first"), QStringLiteral("You are {model}."), false, false, {}});
    EXPECT_EQ(conversation.profile()->systemPrompt, QStringLiteral("You are first."));
    conversation.updateProfile(AskAIProfile{QStringLiteral("second"), QStringLiteral("You are {model}."), true, false, {}},
                               PromptContext());
    EXPECT_EQ(conversation.profile()->systemPrompt, QStringLiteral("You are first.")) << "same template: kept";
    EXPECT_EQ(conversation.profile()->model, QStringLiteral("second"));
    EXPECT_TRUE(conversation.profile()->allowThinking);
    conversation.updateProfile(AskAIProfile{QStringLiteral("third"), QStringLiteral("Now {model}."), false, false, {}},
                               PromptContext());
    EXPECT_EQ(conversation.profile()->systemPrompt, QStringLiteral("Now third."));

    AskAIConversation fresh;
    // An update does not start a conversation; without an earlier begin there is still no profile.
    fresh.updateProfile(AskAIProfile{QStringLiteral("m"), QString(), false, false, {}}, PromptContext());
    EXPECT_FALSE(fresh.profile());
    conversation.reset();
    EXPECT_FALSE(conversation.profile());
    EXPECT_TRUE(conversation.turns().isEmpty());
}

TEST_F(AskAIConversationTest, LastAnswerSkipsTurnsWithoutAReply)
{
    EXPECT_FALSE(conversation.lastAnswer());
    answer(std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{text("older")}}}));
    // This response holds no text, so its turn has no reply and lastAnswer goes back to the turn
    // before it.
    answer(std::make_shared<ScriptedStreamer>(QList<ScriptedResponse>{{{}}}));
    EXPECT_EQ(conversation.lastAnswer(), QStringLiteral("older"));
}

}
