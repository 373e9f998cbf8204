/*
 * Checks the JSON that a chat request is turned into. One test passes single messages through
 * messageJson, the other fills in one body step by step and compares toJson, then the bytes from
 * encoded. Both sides are compared as parsed objects, so spacing and member order in the expected
 * literals do not matter, while the order inside arrays does.
 */
#include "AskAI/ChatCompletionBody.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A literal with a syntax error parses to a null document and so to an empty object, which then
// shows up as a mismatch with the real message or body.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ChatMessage message(ChatMessage::Role role, const char* content, QStringList images = {},
                    QList<ChatToolCall> calls = {}, std::optional<QString> callID = {})
{
    return {role, QString::fromUtf8(content), std::move(images), std::move(calls), std::move(callID)};
}

TEST(ChatCompletionBody, MessagesAreWrittenInTheirWireForm)
{
    using R = ChatMessage::Role;
    // Images come before the text and keep their order. An empty text adds no part beside an
    // image, but without images the content stays as an empty string. A tool call's arguments
    // travel as a string holding JSON, not as a nested object, hence the escaped quotes.
    const struct {
        ChatMessage message;
        const char* expected;
    } cases[] = {
        {message(R::user, "Look", {"data:image/jpeg;base64,AA", "data:image/jpeg;base64,BB"}),
         R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"data:image/jpeg;base64,AA"}},
            {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,BB"}},{"type":"text","text":"Look"}]})"},
        {message(R::user, "", {"data:image/jpeg;base64,AA"}),
         R"({"role":"user","content":[{"type":"image_url","image_url":{"url":"data:image/jpeg;base64,AA"}}]})"},
        {message(R::system, ""), R"({"role":"system","content":""})"},
        {message(R::assistant, "", {}, {{"c1", "web_search", R"({"query":"x"})"}}),
         R"({"role":"assistant","content":"","tool_calls":[{"id":"c1","type":"function",
            "function":{"name":"web_search","arguments":"{\"query\":\"x\"}"}}]})"},
        {message(R::tool, "result", {}, {}, QStringLiteral("c1")), R"({"role":"tool","content":"result","tool_call_id":"c1"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatCompletionBody::messageJson(c.message), json(c.expected)) << c.expected;
}

TEST(ChatCompletionBody, OptionalMembersOnlyWhenPresent)
{
    ChatCompletionBody body;
    body.model = QStringLiteral("m");
    EXPECT_EQ(body.toJson(), json(R"({"model":"m","messages":[],"stream":true})"));

    // False is a value here, not an absence: once set, it has to be written.
    body.enableThinking = false;
    body.gpuPowerLimitW = 40;
    body.messages = {message(ChatMessage::Role::user, "hi")};
    body.tools = {{QStringLiteral("web_search"), QStringLiteral("Search the web"),
                   {{QStringLiteral("query"), QStringLiteral("What to search for")}}},
                  {QStringLiteral("capture_screen"), QStringLiteral("Take a screenshot"), {}}};
    // Each parameter becomes a string property and is also listed as required. A tool without
    // parameters still gets an object schema, with empty properties and an empty required list.
    EXPECT_EQ(body.toJson(), json(R"({"model":"m","messages":[{"role":"user","content":"hi"}],"stream":true,
        "chat_template_kwargs":{"enable_thinking":false},"gpu_power_limit_w":40,
        "tools":[{"type":"function","function":{"name":"web_search","description":"Search the web",
                  "parameters":{"type":"object","properties":{"query":{"type":"string","description":"What to search for"}},
                                "required":["query"]}}},
                 {"type":"function","function":{"name":"capture_screen","description":"Take a screenshot",
                  "parameters":{"type":"object","properties":{},"required":[]}}}]})"));
    EXPECT_EQ(QJsonDocument::fromJson(body.encoded()).object(), body.toJson());
}

}
