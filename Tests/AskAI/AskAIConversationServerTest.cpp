/*
 * Runs whole conversations against a development server over HTTP and checks both the resulting
 * turn and the requests the server logged. ask begins a profile if there is none and sends the
 * question with a ChatCompletionClient for the replies and an AskAIToolRunner for the tools;
 * askAndWait also waits for the turn to end. Tests that need a special reply set faults on the
 * server before asking. The screenshot test puts a scripted runner in place of the real one, and
 * the unreachable case uses a port where nothing listens.
 */
#include "AskAI/AskAIConversation.h"
#include "AskAI/AskAITool.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/ChatCompletionClient.h"

#include "ScriptedChat.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Questions answered end to end by the development server's scripted models.
class AskAIConversationServerTest : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("ask-key")}};
    AskAIConversation conversation;
    // Must stay below server: members are initialised in the order they are declared, and the port
    // is read here. The key is the one the server was given.
    const AskAIEndpoint endpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(),
                                 QStringLiteral("ask-key"), false};

    void ask(const char* model, const char* question = "What is new?")
    {
        // A second question joins the same conversation and its history. The model named in a
        // later call has no effect, because the profile is already set.
        if (!conversation.profile())
            conversation.begin(AskAIProfile{QString::fromUtf8(model), QStringLiteral("Be brief."), false, false, {}},
                               std::nullopt, PromptContext());
        auto client = std::make_shared<ChatCompletionClient>(*endpoint.httpURL(QStringLiteral("/v1/chat/completions")),
                                                             endpoint.apiKey);
        auto runner = std::make_shared<AskAIToolRunner>(endpoint, 2048);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(conversation.send(QString::fromUtf8(question), {}, std::nullopt,
                                      {AskAITool::webSearch(), AskAITool::fetchURL()}, client, runner));
    }

    void askAndWait(const char* model, const char* question = "What is new?")
    {
        ask(model, question);
        ASSERT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }, 30s));
    }

    // Returns the logged requests for one path in the order of the log, so index 0 is the earliest
    // since the log was last cleared.
    QList<QJsonObject> requestsTo(const QString& path)
    {
        QList<QJsonObject> found;
        for (const QJsonValue& request : server.requests())
            if (request[QStringLiteral("path")].toString() == path)
                found.append(request.toObject());
        return found;
    }

    // The log holds the body as text, so it is parsed here. Text that is not a JSON object gives
    // an empty object, not an error.
    static QJsonObject bodyOf(const QJsonObject& request)
    {
        return QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8()).object();
    }
};

// The screenshot follows its tool result as an image; the model answers from it
// instead of asking for another.
TEST_F(AskAIConversationServerTest, OneScreenshotIsEnoughForAnAnswer)
{
    // Draws and encodes a small picture in memory, so no screen has to be captured.
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    std::optional<AskAIImage> shot = runTask(AskAIImage::make(AskAIImage::Source::bytes(png), 2048));
    ASSERT_TRUE(shot);
    // The tool's result is prepared here, while the chat requests still go to the server.
    auto runner = std::make_shared<ScriptedRunner>(QMap<QString, AskAIToolResult>{
        {QStringLiteral("capture_screen"), AskAIToolResult{QStringLiteral("{\"ok\":true}"), shot, false}}});
    conversation.begin(AskAIProfile{QStringLiteral("tool-capture_screen"), QStringLiteral("Be brief."), false, false, {}},
                       std::nullopt, PromptContext());
    auto client = std::make_shared<ChatCompletionClient>(*endpoint.httpURL(QStringLiteral("/v1/chat/completions")),
                                                         endpoint.apiKey);
    ASSERT_TRUE(conversation.send(QStringLiteral("What is on my screen?"), {}, std::nullopt, {AskAITool::captureScreen()},
                                  client, runner));
    ASSERT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }, 30s));
    const AskAIConversation::Turn turn = conversation.turns().last();
    EXPECT_FALSE(turn.error) << turn.error.value_or(QString()).toStdString();
    // A second call would mean that the model did not find the first picture among the messages
    // and asked again.
    EXPECT_EQ(runner->calls().size(), 1) << "screenshots taken for one question";
    EXPECT_TRUE(turn.finalReply().startsWith(QStringLiteral("From the tool: "))) << turn.answer.toStdString();
}

TEST_F(AskAIConversationServerTest, AWebSearchRunsBetweenTwoRequestsAndStaysInTheHistory)
{
    askAndWait("tool-web_search");
    const AskAIConversation::Turn turn = conversation.turns().last();
    EXPECT_FALSE(turn.error) << turn.error.value_or(QString()).toStdString();
    ASSERT_EQ(turn.activities.size(), 1);
    EXPECT_EQ(turn.activities[0].text(), QStringLiteral("Searched the web: vorn development server"));
    EXPECT_TRUE(turn.finalReply().startsWith(QStringLiteral("From the tool: {"))) << turn.answer.toStdString();

    const QList<QJsonObject> searches = requestsTo(QStringLiteral("/v1/web/search"));
    ASSERT_EQ(searches.size(), 1);
    // The runner signs the search with the endpoint's key as a bearer token.
    EXPECT_EQ(searches[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
              QStringLiteral("Bearer ask-key"));
    EXPECT_EQ(bodyOf(searches[0]), (QJsonObject{{"query", "vorn development server"}}));

    // Clears the first question's requests, so chats[0] below is the first request of the second
    // question.
    server.clearRequests();
    askAndWait("tool-web_search", "And then?");
    const QList<QJsonObject> chats = requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_FALSE(chats.isEmpty());
    const QJsonArray messages = bodyOf(chats[0])[QStringLiteral("messages")].toArray();
    QStringList roles;
    for (const QJsonValue& message : messages)
        roles.append(message[QStringLiteral("role")].toString());
    // In order: the system prompt, the first question, the assistant message that calls the tool,
    // the tool's result, the reply made from it, and the new question.
    EXPECT_EQ(roles, (QStringList{"system", "user", "assistant", "tool", "assistant", "user"}));
    EXPECT_EQ(messages[2][QStringLiteral("tool_calls")][0][QStringLiteral("function")][QStringLiteral("name")],
              QStringLiteral("web_search"));
    // The result must carry the id of the call it answers, or the model could not pair the two.
    EXPECT_EQ(messages[3][QStringLiteral("tool_call_id")], messages[2][QStringLiteral("tool_calls")][0][QStringLiteral("id")]);
}

// The first four requests offer tools and the fifth does not. This model calls a tool all the
// same, and that call is still run and recorded. Five rounds of one assistant message and one tool
// message make the 10 exchanges.
TEST_F(AskAIConversationServerTest, AModelThatAlwaysCallsToolsGetsFiveRequests)
{
    askAndWait("tool-every-turn");
    const QList<QJsonObject> chats = requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_EQ(chats.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(bodyOf(chats[i]).contains(QStringLiteral("tools"))) << i;
    EXPECT_FALSE(bodyOf(chats[4]).contains(QStringLiteral("tools")));
    EXPECT_EQ(requestsTo(QStringLiteral("/v1/web/search")).size(), 5) << "the fifth response's search runs too";
    const AskAIConversation::Turn turn = conversation.turns().last();
    EXPECT_FALSE(turn.error);
    EXPECT_EQ(turn.activities.size(), 5);
    EXPECT_EQ(turn.exchanges.size(), 10);
    // The fifth round ended in a tool call and no request followed it, so there is no text after
    // the last tool result.
    EXPECT_TRUE(turn.finalReply().isEmpty());
}

TEST_F(AskAIConversationServerTest, StopDuringASlowToolSendsNoFurtherRequest)
{
    // Holds the search back long enough for stop to arrive while the tool is still running.
    server.setFaults({{QStringLiteral("POST /v1/web/search"), QJsonObject{{QStringLiteral("delay"), 1.5}}}});
    ask("tool-web_search");
    // Waits until the server has the search; an earlier stop would test a stopped stream and not a
    // stopped tool.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo(QStringLiteral("/v1/web/search")).isEmpty(); }));
    conversation.stop();
    const AskAIConversation::Turn stopped = conversation.turns().last();
    EXPECT_TRUE(stopped.wasStopped);
    // Passing means that the wait runs out, so this step takes the full 3 s. That is longer than
    // the delay, so the late result has time to come in and be dropped.
    EXPECT_FALSE(waitUntil([&] { return requestsTo(QStringLiteral("/v1/chat/completions")).size() > 1; }, 3s));
    EXPECT_EQ(conversation.turns().last(), stopped) << "the late search result is dropped";
}

TEST_F(AskAIConversationServerTest, AnUnreachableServerIsNamed)
{
    // The port was just found free, so the connection is refused.
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(freeLoopbackPort()));
    conversation.begin(AskAIProfile{QStringLiteral("echo"), QString(), false, false, {}}, std::nullopt, PromptContext());
    ASSERT_TRUE(conversation.send(QStringLiteral("hi"), {}, std::nullopt, {},
                                  std::make_shared<ChatCompletionClient>(nowhere, std::nullopt), nullptr));
    ASSERT_TRUE(waitUntil([&] { return !conversation.isStreaming(); }));
    EXPECT_EQ(conversation.turns().last().error, QStringLiteral("Can't reach the Vorn server. Make sure it is running."));
}

// A stream that ends having given nothing to show is a failure the user is
// told of, not an empty answer shown as a success.
TEST_F(AskAIConversationServerTest, AStreamThatEndsWithNothingSaysWhy)
{
    const struct {
        const char* name;
        const char* body;
        const char* expected;
    } rows[] = {
        {"an error given as its text", "data: {\"error\":\"internal server error\"}\n\n", "internal server error"},
        {"only a role, then the end marker",
         "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\ndata: [DONE]\n\n",
         "The server sent no answer."},
        {"an empty body", "", "The server sent no answer."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Status 200 means the failure has to be found in the stream itself. Each pass sets the
        // reply anew for its row.
        server.setFaults({{QStringLiteral("POST /v1/chat/completions"),
                           QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("text"), row.body}}}});
        // The rows share one conversation; each adds a turn, so the last turn belongs to the
        // current row.
        askAndWait("echo");
        const AskAIConversation::Turn turn = conversation.turns().last();
        EXPECT_EQ(turn.error.value_or(QString()).toStdString(), row.expected);
        EXPECT_TRUE(turn.answer.isEmpty());
    }
}

}
