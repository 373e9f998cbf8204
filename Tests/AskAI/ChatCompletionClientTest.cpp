/*
 * Runs the chat client against local servers and checks what it sends, what it yields and how it
 * fails. Most tests build a body with question, drive the stream through collect inside runTask,
 * and examine the resulting Answer, which holds the events and the exception, if one ended the
 * stream. The development server's behaviour is chosen by the model name in the body or by faults
 * set before the request. Its request log and output then show the other side of the exchange.
 */
#include "AskAI/ChatCompletionClient.h"
#include "AskAI/AskAIConversation.h"
#include "AskAI/ChatStreamError.h"

#include "Net/VORNTransportError.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "RedirectingServer.h"

#include <QJsonDocument>

#include <functional>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using Kind = ChatStreamEvent::Kind;

// Keeps the events that came before a failure next to the failure itself, so a test can check both
// the partial text and the error.
struct Answer {
    QList<ChatStreamEvent> events;
    std::exception_ptr error;

    // Joins the pieces of one kind in arrival order, so the result does not depend on how the
    // server split the text.
    QString text(Kind kind) const
    {
        QString joined;
        for (const ChatStreamEvent& event : events)
            if (event.kind == kind)
                joined += event.text;
        return joined;
    }
};

// Reads the stream to its end, or stops after `limit` events (dropping the
// generator); `onEvent` runs after each event.
QCoro::Task<Answer> collect(const ChatStreaming& client, ChatCompletionBody body, qsizetype limit = -1,
                            std::function<void(qsizetype)> onEvent = {})
{
    // The client is held by reference across every suspension, so the caller must keep it alive
    // until the task has finished.
    Answer answer;
    try {
        auto stream = client.stream(std::move(body));
        // Both begin() and ++ give awaitables: the iterator may be read only after they have been
        // awaited. An exception thrown inside the generator comes out at one of these awaits and
        // lands in the catch below.
        auto starting = stream.begin();
        auto it = co_await starting;
        while (it != stream.end()) {
            answer.events.append(*it);
            if (onEvent)
                onEvent(answer.events.size());
            // The default of -1 equals no size, so the stream is read to its end. With a limit of
            // 3 the loop leaves after the third event without asking for a fourth, and the
            // generator is destroyed as the try block ends.
            if (answer.events.size() == limit)
                break;
            auto advancing = ++it;
            co_await advancing;
        }
    } catch (...) {
        answer.error = std::current_exception();
    }
    co_return answer;
}

// The model name picks the server's behaviour: "echo" gives the text back, for example, and
// "error-midstream" fails after some content. Thinking is set to false so that the optional member
// is part of what is sent.
ChatCompletionBody question(const char* model, const char* text = "hello there")
{
    ChatCompletionBody body;
    body.model = QString::fromUtf8(model);
    body.messages = {{ChatMessage::Role::user, QString::fromUtf8(text), {}, {}, std::nullopt}};
    body.enableThinking = false;
    return body;
}

// Works as a check of its own, even when the result is discarded: a missing error throws, and an
// error of another type passes through the catch. Either exception leaves the test body and fails
// the test.
template<class Error>
Error errorOf(const Answer& answer)
{
    if (!answer.error)
        throw std::runtime_error("the stream ended without an error");
    try {
        std::rethrow_exception(answer.error);
    } catch (const Error& error) {
        return error;
    }
}

// GoogleTest builds a new fixture for each test, so every test has its own server, and faults or
// logged requests do not carry over to the next.
class ChatCompletionClientTest : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("chat-key")}};

    ChatCompletionClient client(std::optional<QString> key = QStringLiteral("chat-key")) const
    {
        return ChatCompletionClient(server.url(QStringLiteral("/v1/chat/completions")), std::move(key));
    }

    Answer ask(const ChatCompletionBody& body, std::optional<QString> key = QStringLiteral("chat-key"))
    {
        // A named local, because collect keeps only a reference to it while runTask runs.
        const ChatCompletionClient chat = client(std::move(key));
        return runTask(collect(chat, body));
    }
};

TEST_F(ChatCompletionClientTest, SendsTheBodyWithItsHeaders)
{
    const Answer answer = ask(question("echo"));
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.text(Kind::content), QStringLiteral("hello there"));
    const QJsonObject sent = server.requests().last().toObject();
    const QJsonObject headers = sent.value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer chat-key"));
    EXPECT_EQ(headers.value(QStringLiteral("accept")).toString(), QStringLiteral("text/event-stream"));
    EXPECT_EQ(headers.value(QStringLiteral("content-type")).toString(), QStringLiteral("application/json"));
    EXPECT_FALSE(headers.contains(QStringLiteral("cookie")));
    EXPECT_EQ(QJsonDocument::fromJson(sent.value(QStringLiteral("body")).toString().toUtf8()).object(),
              question("echo").toJson());
}

TEST_F(ChatCompletionClientTest, ReasoningComesBeforeTheAnswerInOrder)
{
    const Answer answer = ask(question("reasoning"));
    ASSERT_FALSE(answer.error);
    ASSERT_FALSE(answer.events.isEmpty());
    EXPECT_EQ(answer.text(Kind::reasoning), QStringLiteral("Thinking it over."));
    EXPECT_EQ(answer.text(Kind::content), QStringLiteral("The answer is 42."));
    // From the first content event on, everything must be content; a reasoning piece arriving
    // after the answer has begun would fail the check below.
    const auto firstContent = std::find_if(answer.events.begin(), answer.events.end(),
                                           [](const ChatStreamEvent& e) { return e.kind == Kind::content; });
    EXPECT_TRUE(std::all_of(firstContent, answer.events.end(), [](const ChatStreamEvent& e) { return e.kind == Kind::content; }));
}

TEST_F(ChatCompletionClientTest, ToolCallsArriveAsFragments)
{
    // The arguments arrive in pieces that need not be valid JSON by themselves, so they are joined
    // before parsing. Index 0 on each event ties the pieces to the same call, and the name is
    // looked for on the first one.
    const Answer answer = ask(question("tool-fetch_url"));
    ASSERT_FALSE(answer.error);
    QString arguments;
    for (const ChatStreamEvent& event : answer.events) {
        ASSERT_EQ(event.kind, Kind::toolCall);
        EXPECT_EQ(event.toolCall.index, 0);
        arguments += event.toolCall.arguments.value_or(QString());
    }
    EXPECT_EQ(answer.events.first().toolCall.name, QStringLiteral("fetch_url"));
    EXPECT_EQ(QJsonDocument::fromJson(arguments.toUtf8()).object().value(QStringLiteral("url")).toString(),
              QStringLiteral("http://127.0.0.1/dev-page"));
}

TEST_F(ChatCompletionClientTest, EndsOfAStream)
{
    const Answer cut = ask(question("no-done", "still complete"));
    EXPECT_FALSE(cut.error);  // no end marker: a normal end
    EXPECT_EQ(cut.text(Kind::content), QStringLiteral("still complete"));

    // An error reported inside a stream that began normally keeps the text already delivered and
    // ends as a server error carrying the server's message, not as an HTTP status error.
    const Answer failed = ask(question("error-midstream"));
    EXPECT_EQ(failed.text(Kind::content), QStringLiteral("Partial "));
    EXPECT_EQ(errorOf<ChatStreamError>(failed), ChatStreamError::server(QStringLiteral("The model ran out of memory")));
}

// A server that cuts its stream by UTF-16 units: every character arrives,
// a pair cut in two once and whole, a half without its partner as U+FFFD.
TEST_F(ChatCompletionClientTest, TextCutInsideACharacterArrivesWhole)
{
    // The text mixes single units, surrogate pairs and characters built from several code points.
    // In UTF-16 the first emoji takes units 7 and 8, counting from 0, so a cut after 8 units falls
    // between its two halves.
    const char* asked = "abcdefg😀 ok नमस्ते 🇮🇳 end";
    struct Cut {
        QByteArray model;
        const char* text;
        QString shown;
    };
    QList<Cut> cuts;
    for (int units = 1; units <= 12; ++units)
        cuts.append({"utf16-cut-" + QByteArray::number(units), asked, QString::fromUtf8(asked)});
    // "ok 😀" is five units: without the last one, the high half stands alone and becomes one
    // U+FFFD. In the next case the low half is left alone at the start.
    cuts.append({"utf16-cut-3-lose-last", "ok 😀", QStringLiteral("ok \uFFFD")});
    cuts.append({"utf16-cut-3-lose-first", "😀 ok", QStringLiteral("\uFFFD ok")});
    for (const Cut& cut : cuts) {
        const Answer answer = ask(question(cut.model.constData(), cut.text));
        ASSERT_FALSE(answer.error) << cut.model.constData();
        EXPECT_EQ(answer.text(Kind::content), cut.shown) << cut.model.constData();
        // Looked at event by event, since joining the text would put two halves back together and
        // hide a pair split across events.
        for (const ChatStreamEvent& event : answer.events)
            EXPECT_TRUE(event.text.isValidUtf16()) << cut.model.constData();
    }
}

TEST_F(ChatCompletionClientTest, FailedRequestsEndWithTheirStatus)
{
    const ChatStreamError refused = errorOf<ChatStreamError>(ask(question("echo"), std::nullopt));
    EXPECT_EQ(refused, ChatStreamError::http(401, QStringLiteral("Invalid or missing API key")));
    EXPECT_EQ(refused.description(), QStringLiteral("Invalid or missing API key"));

    // An error page that is not the server's JSON gives no message: the error holds only the
    // status, and its description falls back to the status's own wording instead of showing
    // thousands of characters of markup.
    server.setFaults({{"POST /v1/chat/completions",
                       QJsonObject{{"status", 500}, {"text", "<html><body><h1>500</h1>" + QString(20000, QLatin1Char('x')) + "</body></html>"}}}});
    const ChatStreamError page = errorOf<ChatStreamError>(ask(question("echo")));
    EXPECT_EQ(page, ChatStreamError::http(500, std::nullopt));
    EXPECT_EQ(page.description(), QStringLiteral("internal server error"));

    // Only 200 is an answer, even with a well-formed stream.
    server.setFaults({{"POST /v1/chat/completions",
                       QJsonObject{{"status", 201}, {"text", "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n"}}}});
    const Answer created = ask(question("echo"));
    EXPECT_TRUE(created.events.isEmpty());
    EXPECT_EQ(errorOf<ChatStreamError>(created), ChatStreamError::http(201, std::nullopt));
}

TEST_F(ChatCompletionClientTest, AnUnreachableServerIsATransportError)
{
    const ChatCompletionClient unreachable(QUrl(QStringLiteral("http://127.0.0.1:1/v1/chat/completions")), std::nullopt);
    const Answer answer = runTask(collect(unreachable, question("echo")));
    // The returned error is not needed; the call throws unless the stream ended with this type.
    errorOf<VORNTransportError>(answer);
}

// Bytes that are not HTTP came, whether the connection closed after them or
// stayed open: the answer could not be read. A connection closed without a
// byte is a server that cannot be reached. The answer judged is the one to the
// question sent, and the question is sent once: a server that answers only the
// first request so is still told, and never runs the completion twice.
TEST_F(ChatCompletionClientTest, AServerThatDoesNotSpeakHttpIsToldFromOneThatClosed)
{
    // A path with a method in front limits the fault to that method, and "times" limits how often
    // it applies. In the rows with "times" set to 1 a silent second attempt could get a proper
    // answer, which the checks for an error and for a single request would reveal. With
    // "keep_open" the client has to judge the bytes without the connection closing.
    const struct {
        const char* name;
        const char* path;
        QJsonObject fault;
        const char* expected;
    } rows[] = {
        {"garbage kept open", "/v1/chat/completions", {{"garbage", "220 mail service ready\r\n"}, {"keep_open", true}},
         "The server sent a response Ask AI could not read."},
        {"garbage then close", "/v1/chat/completions", {{"garbage", "220 mail service ready\r\n"}},
         "The server sent a response Ask AI could not read."},
        {"garbage to the POST only", "POST /v1/chat/completions",
         {{"garbage", "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"}, {"keep_open", true}},
         "The server sent a response Ask AI could not read."},
        {"garbage to the first request only", "POST /v1/chat/completions",
         {{"garbage", "SSH-2.0-OpenSSH_9.2p1\r\n"}, {"times", 1}},
         "The server sent a response Ask AI could not read."},
        {"close with no byte", "/v1/chat/completions", {{"garbage", ""}},
         "Can't reach the Vorn server. Make sure it is running."},
        {"close with no byte to the first request only", "/v1/chat/completions", {{"garbage", ""}, {"times", 1}},
         "Can't reach the Vorn server. Make sure it is running."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.setFaults({{QString::fromLatin1(row.path), row.fault}});
        // The request log runs on through all the rows, so only the difference from this count
        // belongs to the current one.
        const qsizetype before = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/chat/completions")).size();
        const Answer answer = ask(question("echo"));
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(AskAIConversation::describe(answer.error).toStdString(), row.expected);
        EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/v1/chat/completions")).size() - before, 1);
    }
}

TEST_F(ChatCompletionClientTest, StoppingMidStreamClosesTheConnection)
{
    const ChatCompletionClient chat = client();
    // Each number is an event of its own, so a limit of 3 gives exactly "0 1 2 ".
    const Answer answer = runTask(collect(chat, question("slow"), 3));
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.text(Kind::content), QStringLiteral("0 1 2 "));
    // The server is a separate process and notices the disconnect a little later, hence the wait.
    // The client object is still alive here, so it is dropping the stream that closes the
    // connection.
    EXPECT_TRUE(waitUntil([&] { return server.output().contains(QStringLiteral("chat stream for slow: the client disconnected")); }))
        << server.output().toStdString();
}

TEST_F(ChatCompletionClientTest, AConnectionLostMidStreamIsATransportError)
{
    const ChatCompletionClient chat = client();
    // Killing the process leaves it no chance to finish the response. That must count as a
    // failure, unlike a response that ends properly and merely lacks the end marker.
    const Answer answer = runTask(collect(chat, question("slow"), -1, [&](qsizetype count) {
        if (count == 2)
            server.sendSignal(SIGKILL);
    }));
    // Events that were already on their way when the server died may still be delivered, so the
    // count can exceed two.
    EXPECT_GE(answer.events.size(), 2);
    errorOf<VORNTransportError>(answer);
}

// Every keep-alive form of the server is skipped.
TEST(ChatCompletionKeepAlive, EveryModeGivesTheSameAnswer)
{
    for (const char* mode : {"chunk", "comment", "off"}) {
        // The mode is part of the settings a server is started with, so each mode gets its own
        // server. No key is configured, and the client sends none.
        DevServer server(DevServer::Options{.settings = QJsonObject{{"server", QJsonObject{{"sse_keepalive_mode", mode}}}}});
        const ChatCompletionClient chat(server.url(QStringLiteral("/v1/chat/completions")), std::nullopt);
        const Answer answer = runTask(collect(chat, question("echo", "one two three four five six seven eight nine ten eleven")));
        EXPECT_FALSE(answer.error) << mode;
        EXPECT_EQ(answer.text(Kind::content), QStringLiteral("one two three four five six seven eight nine ten eleven")) << mode;
        // One event for each of the eleven words. A keep-alive passed on as an empty event would
        // leave the text unchanged but raise this count.
        EXPECT_EQ(answer.events.size(), 11) << mode;
    }
}

}

// The redirect has to end the request with a transport error that names it, and the bearer key
// must not appear in any request head the servers recorded in reached.
TEST(ChatCompletionClientRedirect, TheKeyIsNotSentWhereARedirectLeads)
{
    RedirectingServer servers;
    const ChatCompletionClient chat(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(servers.port())),
                                    QStringLiteral("chat-key"));
    const Answer answer = runTask(collect(chat, question("echo")));
    const VORNTransportError error = errorOf<VORNTransportError>(answer);
    EXPECT_TRUE(error.description().contains(QStringLiteral("redirect"))) << error.what();
    for (const QByteArray& head : servers.reached)
        EXPECT_FALSE(head.contains("chat-key")) << head.toStdString();
}
