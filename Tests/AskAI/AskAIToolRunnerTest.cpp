/*
 * Checks how a tool call made by the model is carried out and how its outcome becomes text the
 * model can read. Web tools turn into POST requests to the development server, whose log shows
 * what was sent. The screen tool takes its picture from a function handed to the runner, so no
 * display is needed. Failures come back as results with failed set, not as exceptions. The last
 * tests cover which tools are offered and how their activity is worded for the user.
 */
#include "AskAI/AskAITool.h"
#include "AskAI/AskAIToolRunner.h"
#include "AskAI/ScreenCaptureError.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The arguments are passed as raw text, just as a model would write them, so a test can also hand
// over text that isn't JSON.
ChatToolCall toolCall(const char* name, const char* arguments)
{
    return {QStringLiteral("call_1"), QString::fromUtf8(name), QString::fromUtf8(arguments)};
}

// Text that isn't a JSON object gives an empty one. Lookups in it yield undefined values, so a
// comparison fails with a message instead of crashing.
QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

AskAIEndpoint endpointOf(const DevServer& server, std::optional<QString> key)
{
    return {QStringLiteral("http"), QStringLiteral("127.0.0.1"), server.port(), std::move(key), false};
}

class AskAIToolRunnerTest : public testing::Test {
protected:
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("tool-key")}};

    AskAIToolResult run(const ChatToolCall& call, std::optional<QString> key = QStringLiteral("tool-key"))
    {
        // The runner is a local object that must outlive its coroutine; runTask returns only with
        // the finished result, so it does.
        const AskAIToolRunner runner(endpointOf(server, std::move(key)), 2048);
        return runTask(runner.run(call));
    }

    QJsonArray webRequests()
    {
        QJsonArray web;
        for (const QJsonValue& request : server.requests())
            if (request[QStringLiteral("path")].toString().startsWith(QStringLiteral("/v1/web/")))
                web.append(request);
        return web;
    }
};

TEST_F(AskAIToolRunnerTest, WebToolsPostOneMemberBodiesWithTheKey)
{
    // The body carries just the one member the tool takes, so "extra" is dropped. Arguments
    // without a usable query, whether "{}", text that isn't JSON or the number 42, become an empty
    // string, and the request is sent all the same.
    const struct {
        const char* name;
        const char* arguments;
        const char* path;
        QJsonObject body;
    } cases[] = {
        {"web_search", R"({"query":"cats","extra":1})", "/v1/web/search", {{"query", "cats"}}},
        {"web_search", "{}", "/v1/web/search", {{"query", ""}}},
        {"web_search", "not json", "/v1/web/search", {{"query", ""}}},
        {"web_search", R"({"query":42})", "/v1/web/search", {{"query", ""}}},
        {"fetch_url", R"({"url":"https://example.org/page"})", "/v1/web/fetch", {{"url", "https://example.org/page"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The rows share one server, so the log has to be emptied for the count of one request to
        // hold.
        server.clearRequests();
        const AskAIToolResult result = run(toolCall(c.name, c.arguments));
        EXPECT_FALSE(result.failed) << result.text.toStdString();
        EXPECT_EQ(jsonOf(result.text).value(QStringLiteral("ok")), true);
        const QJsonArray sent = webRequests();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0][QStringLiteral("path")].toString(), QString::fromUtf8(c.path));
        EXPECT_EQ(jsonOf(sent[0][QStringLiteral("body")].toString()), c.body);
        const QJsonObject headers = sent[0][QStringLiteral("headers")].toObject();
        EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer tool-key"));
        EXPECT_EQ(headers.value(QStringLiteral("content-type")).toString(), QStringLiteral("application/json"));
    }
}

TEST_F(AskAIToolRunnerTest, AnswersThatAreNotOkReachTheModelAsFailures)
{
    // The development server picks its answer by the query text. The error code of a refusal must
    // reach the model, and an answer that isn't JSON is passed on word for word.
    const AskAIToolResult limited = run(toolCall("web_search", R"({"query":"rate-limited"})"));
    EXPECT_TRUE(limited.failed);
    EXPECT_EQ(jsonOf(limited.text)[QStringLiteral("error")][QStringLiteral("code")], QStringLiteral("rate_limited"));

    const AskAIToolResult plain = run(toolCall("web_search", R"({"query":"plain-text"})"));
    EXPECT_TRUE(plain.failed);
    EXPECT_EQ(plain.text, QStringLiteral("results unavailable"));

    // Set after the two calls above, so that they still get the server's ordinary answers.
    server.setFaults({{QStringLiteral("POST /v1/web/search"), QJsonObject{{QStringLiteral("status"), 500}}}});
    const AskAIToolResult broken = run(toolCall("web_search", R"({"query":"x"})"));
    EXPECT_TRUE(broken.failed);
    // Compared as text, so the order of members counts: QJsonObject keeps its keys sorted, which
    // puts "error" before "ok".
    EXPECT_EQ(broken.text, QStringLiteral(R"({"error":{"code":"request_failed","message":"The Vorn server answered HTTP 500.","user_action_required":false},"ok":false})"));
}

TEST_F(AskAIToolRunnerTest, AnEmptyKeySendsNoAuthorization)
{
    // This server is started without a key. The runner's key is present but empty, and that must
    // not lead to a header with "Bearer" and nothing after it.
    DevServer open;
    const AskAIToolRunner runner(endpointOf(open, QString()), 2048);
    const AskAIToolResult result = runTask(runner.run(toolCall("web_search", R"({"query":"q"})")));
    EXPECT_FALSE(result.failed);
    const QJsonObject headers = open.requests().last()[QStringLiteral("headers")].toObject();
    EXPECT_FALSE(headers.contains(QStringLiteral("authorization")));
}

TEST_F(AskAIToolRunnerTest, OnlyWebAddressesAreFetched)
{
    // Only http and https addresses get through. The last two entries have no scheme at all and
    // are refused in the same way.
    for (const char* url : {"file:///etc/passwd", "ftp://example.org/x", "javascript:alert(1)", "", "/relative"}) {
        SCOPED_TRACE(url);
        const QString arguments = QString::fromUtf8(QJsonDocument(QJsonObject{{"url", url}}).toJson());
        const AskAIToolResult result = run(toolCall("fetch_url", arguments.toUtf8().constData()));
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(jsonOf(result.text)[QStringLiteral("error")][QStringLiteral("code")], QStringLiteral("request_failed"));
    }
    // Checks the whole loop at once: the log was never cleared, so a request from any of the
    // addresses would still be in it.
    EXPECT_TRUE(webRequests().isEmpty());
}

TEST_F(AskAIToolRunnerTest, AHugeAnswerIsCutAndSaysSo)
{
    const AskAIToolResult result = run(toolCall("fetch_url", R"({"url":"http://127.0.0.1/huge"})"));
    // A cut answer still counts as a success, since the model can use the part that was read.
    EXPECT_FALSE(result.failed);
    // The closing note is added on top of the limit, hence the 200 spare bytes. Sizes are taken in
    // UTF-8 bytes, as QString::size() would count UTF-16 units.
    EXPECT_LT(result.text.toUtf8().size(), AskAIToolRunner::maxToolTextBytes + 200);
    EXPECT_GE(result.text.toUtf8().size(), AskAIToolRunner::maxToolTextBytes);
    EXPECT_TRUE(result.text.endsWith(QStringLiteral("[The tool's answer was cut at 2 MiB; the rest was not read.]")));
}

TEST_F(AskAIToolRunnerTest, TransportAndNamingFailures)
{
    // Nothing listens on a free port, so the connection fails before there is any HTTP answer.
    const AskAIEndpoint nowhere{QStringLiteral("http"), QStringLiteral("127.0.0.1"), freeLoopbackPort(), {}, false};
    // The temporary runner lives until the end of the full expression, so it lasts until runTask
    // has finished its coroutine.
    const AskAIToolResult refused = runTask(AskAIToolRunner(nowhere, 2048).run(toolCall("web_search", "{}")));
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(jsonOf(refused.text)[QStringLiteral("error")][QStringLiteral("code")], QStringLiteral("request_failed"));

    // Tool names are matched by exact case: "Web_Search" isn't "web_search". The answer names the
    // tool as the model spelled it.
    const AskAIToolResult unknown = run(toolCall("Web_Search", "{}"));
    EXPECT_EQ(unknown.text, QStringLiteral(R"({"error":{"code":"unknown_tool","message":"No tool named Web_Search is available.","user_action_required":false},"ok":false})"));
}

TEST(AskAIToolRunnerScreen, CaptureOutcomesBecomeResults)
{
    const auto failing = [](ScreenCaptureError::Case errorCase) {
        // The co_return is never reached, but it makes the lambda a coroutine. The exception is
        // therefore stored in the task and appears when the task is awaited, instead of leaving
        // the call itself.
        return [errorCase](int) -> QCoro::Task<AskAIImage> { throw ScreenCaptureError(errorCase); co_return {}; };
    };
    // Capturing needs no server, so it doesn't matter that nothing answers at this port.
    const AskAIEndpoint endpoint{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 1, {}, false};
    const ChatToolCall capture = toolCall("capture_screen", "{}");

    const AskAIToolResult denied =
        runTask(AskAIToolRunner(endpoint, 2048, failing(ScreenCaptureError::Case::permission)).run(capture));
    EXPECT_TRUE(denied.failed);
    EXPECT_EQ(jsonOf(denied.text)[QStringLiteral("error")][QStringLiteral("code")], QStringLiteral("permission_denied"));
    // Here the flag is true, unlike in the errors above: repeating the call won't help until the
    // user grants the permission.
    EXPECT_EQ(jsonOf(denied.text)[QStringLiteral("error")][QStringLiteral("user_action_required")], true);

    const AskAIToolResult noDisplay =
        runTask(AskAIToolRunner(endpoint, 2048, failing(ScreenCaptureError::Case::noDisplay)).run(capture));
    EXPECT_EQ(jsonOf(noDisplay.text)[QStringLiteral("error")][QStringLiteral("message")],
              QStringLiteral("No display to capture."));

    // Records the pixel limit the runner passes on. This runner is built with 1024 where the
    // others have 2048, so a fixed value would be noticed.
    int askedFor = 0;
    const AskAIToolRunner working(endpoint, 1024, [&askedFor](int pixels) -> QCoro::Task<AskAIImage> {
        askedFor = pixels;
        // The bytes aren't a real picture, so the runner has to hand the image on without decoding
        // it.
        co_return AskAIImage{QUuid::createUuid(), QByteArrayLiteral("jpeg"), {}};
    });
    const AskAIToolResult shot = runTask(working.run(capture));
    EXPECT_FALSE(shot.failed);
    // In this text "ok" stands before "note", which isn't sorted order, so building it from a
    // QJsonObject would break the comparison.
    EXPECT_EQ(shot.text, QStringLiteral(R"({"ok":true,"note":"The screenshot follows as an image."})"));
    EXPECT_TRUE(shot.image);
    EXPECT_EQ(askedFor, 1024);
}

TEST(AskAITool, OfferedToolsFollowTheSwitches)
{
    const auto names = [](const QList<ChatTool>& tools) {
        QStringList list;
        for (const ChatTool& tool : tools)
            list.append(tool.name);
        return list;
    };
    // The first switch governs the others: with it off nothing is offered, although the rest are
    // on. The second argument withholds capture_screen even when its switch is on. In the last row
    // only the third of the single switches is left on, and fetch_url alone remains.
    EXPECT_TRUE(AskAITool::tools({false, true, true, true}, true).isEmpty());
    EXPECT_EQ(names(AskAITool::tools({true, true, true, true}, true)),
              (QStringList{"web_search", "fetch_url", "capture_screen"}));
    EXPECT_EQ(names(AskAITool::tools({true, true, true, true}, false)), (QStringList{"web_search", "fetch_url"}));
    EXPECT_EQ(names(AskAITool::tools({true, false, true, false}, true)), (QStringList{"fetch_url"}));

    // In the realtime form, name, description and parameters sit directly beside type instead of
    // inside a nested "function" object.
    const QJsonArray realtime = AskAITool::realtimeTools({AskAITool::webSearch(), AskAITool::captureScreen()});
    EXPECT_EQ(realtime[0].toObject(),
              (QJsonObject{{"type", "function"},
                           {"name", "web_search"},
                           {"description", AskAITool::webSearch().description},
                           {"parameters", QJsonObject{{"type", "object"},
                                                      {"properties", QJsonObject{{"query", QJsonObject{
                                                          {"type", "string"},
                                                          {"description", "Search query, up to 300 characters."}}}}},
                                                      {"required", QJsonArray{"query"}}}}}));
    // A tool without arguments still carries the list. If it were left out, the lookup would give
    // an undefined value, which isn't equal to an empty array.
    EXPECT_EQ(realtime[1][QStringLiteral("parameters")][QStringLiteral("required")], QJsonArray());
}

TEST(AskAITool, ActivitiesNameTheirSubject)
{
    // An address is shortened to its host, and text without a host is shown as it stands. A
    // missing query leaves nothing after the colon. A name that matches no tool has no activity at
    // all.
    const struct {
        const char* name;
        const char* arguments;
        std::optional<QString> running;
    } cases[] = {
        {"web_search", R"({"query":"weather"})", QStringLiteral("Searching the web: weather")},
        {"web_search", "{}", QStringLiteral("Searching the web: ")},
        {"fetch_url", R"({"url":"https://news.example.org/a?b=c"})", QStringLiteral("Reading news.example.org")},
        {"fetch_url", R"({"url":"not a url"})", QStringLiteral("Reading not a url")},
        {"capture_screen", "{}", QStringLiteral("Looking at your screen")},
        {"Web_Search", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto activity = AskAITool::activity(toolCall(c.name, c.arguments));
        // Stops the test unless both are set or both are unset, so *c.running below is only read
        // when it holds a value.
        ASSERT_EQ(activity.has_value(), c.running.has_value());
        if (activity) {
            EXPECT_EQ(activity->text(), *c.running);
        }
    }
    // The wording depends on the state. This activity is no longer running, so failed alone
    // decides between the two texts that follow.
    AskAIToolActivity done{AskAIToolActivity::Kind::search, QStringLiteral("q"), false, true};
    EXPECT_EQ(done.text(), QStringLiteral("Web search failed: q"));
    done.failed = false;
    EXPECT_EQ(done.text(), QStringLiteral("Searched the web: q"));
    // The screen kind has no subject, so its text ends without a colon.
    EXPECT_EQ((AskAIToolActivity{AskAIToolActivity::Kind::screen, {}, false, true}.text()),
              QStringLiteral("Couldn't capture the screen"));
}

}
