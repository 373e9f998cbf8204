/*
 * Checks how one line of a chat stream becomes events or an error. A table of raw lines goes
 * through ChatStreamLine::parse, and each result is compared by its kind and by the events
 * appendEvents puts in a list. Chunks that carry an error take another path, since parse throws a
 * ChatStreamError for them, so they have a test of their own. The last tests cover the message
 * taken from an error response's body, and the texts and equality of ChatStreamError values.
 */
#include "AskAI/ChatStreamError.h"
#include "AskAI/ChatStreamLine.h"

#include <gtest/gtest.h>

namespace {

using Kind = ChatStreamLine::Kind;
using Event = ChatStreamEvent;

// std::nullopt marks a field the fragment left out: the second call in twoCallsWithoutIndex has
// only an id, so its name and its arguments are both std::nullopt.
ChatToolCallDelta delta(qint64 index, std::optional<QString> id, std::optional<QString> name,
                        std::optional<QString> arguments)
{
    // id, name and arguments share one type, so swapping two of them would still compile and only
    // show as a failed comparison.
    return {index, std::move(id), std::move(name), std::move(arguments)};
}

struct LineCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* line;
    Kind kind;
    QList<Event> events;
};

class ParseLine : public testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, GivesItsMeaningAndEvents)
{
    const LineCase& c = GetParam();
    // The view copies nothing; it points into the row's string literal, which lives as long as the
    // program.
    const ChatStreamLine parsed = ChatStreamLine::parse(QByteArrayView(c.line));
    EXPECT_EQ(parsed.kind, c.kind);
    QList<ChatStreamEvent> events;
    // The list starts out empty, so a row with no expected events also proves that appendEvents
    // adds nothing for it.
    parsed.appendEvents(events);
    EXPECT_EQ(events, c.events);
}

// The arguments after JSON unescaping: the chunk spells the quotes as \" inside a string, and what
// must come out is the seven characters {"q":1}.
const QString kQ = QStringLiteral("{\"q\":1}");

// The ignore rows fix what is passed over without an error: lines of other fields, a data prefix
// that does not start the line, broken JSON and values of the wrong type. [DONE] may have spaces
// or a CR around it but must be in capitals. A call without an index takes its place in the array,
// so twoCallsWithoutIndex gives 0 and 1, while explicitIndex keeps its 3. Reasoning comes out
// before content even where the JSON has content first.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseLine,
    testing::Values(
        LineCase{"done", "data: [DONE]", Kind::done, {}},
        LineCase{"doneTight", "data:[DONE]", Kind::done, {}},
        LineCase{"doneWithCR", "data:  [DONE] \r", Kind::done, {}},
        LineCase{"doneLowerCase", "data: [done]", Kind::ignore, {}},
        LineCase{"empty", "", Kind::ignore, {}},
        LineCase{"comment", ": keep-alive", Kind::ignore, {}},
        LineCase{"eventName", "event: message", Kind::ignore, {}},
        LineCase{"emptyData", "data:", Kind::ignore, {}},
        LineCase{"notAtStart", " data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}", Kind::ignore, {}},
        LineCase{"roleOnly", R"(data: {"choices":[{"delta":{"role":"assistant"}}]})", Kind::ignore, {}},
        LineCase{"content", R"(data: {"choices":[{"delta":{"content":"Hi"}}]})", Kind::delta,
                 {Event::content(QStringLiteral("Hi"))}},
        LineCase{"reasoningOnly", R"(data: {"choices":[{"delta":{"content":"","reasoning_content":"hmm"}}]})",
                 Kind::delta, {Event::reasoning(QStringLiteral("hmm"))}},
        LineCase{"reasoningFirst", R"(data:{"choices":[{"delta":{"content":"A","reasoning_content":"R"}}]})",
                 Kind::delta, {Event::reasoning(QStringLiteral("R")), Event::content(QStringLiteral("A"))}},
        LineCase{"nullsAreAbsent", R"(data: {"choices":[{"delta":{"content":null,"reasoning_content":"r"}}],"error":null})",
                 Kind::delta, {Event::reasoning(QStringLiteral("r"))}},
        LineCase{"firstChoiceOnly", R"(data: {"choices":[{"delta":{"content":"1"}},{"delta":{"content":"2"}}]})",
                 Kind::delta, {Event::content(QStringLiteral("1"))}},
        LineCase{"noChoices", R"(data: {"choices":[]})", Kind::ignore, {}},
        LineCase{"noDelta", R"(data: {"choices":[{"finish_reason":"stop"}]})", Kind::ignore, {}},
        LineCase{"notJson", "data: {oops", Kind::ignore, {}},
        LineCase{"notObject", "data: [1,2]", Kind::ignore, {}},
        LineCase{"wrongKind", R"(data: {"choices":[{"delta":{"content":5}}]})", Kind::ignore, {}},
        LineCase{"twoCallsWithoutIndex",
                 R"(data: {"choices":[{"delta":{"tool_calls":[{"id":"a","function":{"name":"web_search"}},{"id":"b"}]}}]})",
                 Kind::toolCalls,
                 {Event::fragment(delta(0, QStringLiteral("a"), QStringLiteral("web_search"), std::nullopt)),
                  Event::fragment(delta(1, QStringLiteral("b"), std::nullopt, std::nullopt))}},
        LineCase{"explicitIndex", R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"function":{"arguments":"{\"q\":1}"}}]}}]})",
                 Kind::toolCalls, {Event::fragment(delta(3, std::nullopt, std::nullopt, kQ))}},
        // Text that shares a chunk with tool calls is kept, before the fragments.
        LineCase{"textWithToolCalls",
                 R"(data: {"choices":[{"delta":{"content":"Let me look.","reasoning_content":"search","tool_calls":[{"index":0,"id":"c"}]}}]})",
                 Kind::toolCalls,
                 {Event::reasoning(QStringLiteral("search")), Event::content(QStringLiteral("Let me look.")),
                  Event::fragment(delta(0, QStringLiteral("c"), std::nullopt, std::nullopt))}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// An error given as its text alone, as some servers send it, ends the stream with that text.
TEST(ParseLine, AnErrorEndsTheStream)
{
    // An error wins over choices in the same chunk, so their content is dropped. An error object
    // without a message gets the fixed text.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {R"(data: {"error":{"message":"out of memory"},"choices":[{"delta":{"content":"x"}}]})", "out of memory"},
        {R"(data: {"error":{}})", "Unknown server error"},
        {R"(data: {"error":"internal server error"})", "internal server error"},
        {R"(data: {"error":"boom","choices":[{"delta":{"content":"x"}}]})", "boom"},
        {R"(data: {"error":""})", "Unknown server error"},
    };
    for (const auto& c : cases) {
        try {
            ChatStreamLine::parse(QByteArrayView(c.line));
            // Reached only when parse returns normally. ADD_FAILURE does not leave the test, so
            // the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const ChatStreamError& error) {
            EXPECT_EQ(error.errorCase(), ChatStreamError::Case::server);
            // Comparing a std::string with the char pointer compares the characters; two plain
            // pointers would compare addresses.
            EXPECT_EQ(error.description().toStdString(), c.message);
        }
    }
}

TEST(ErrorBody, MessageOfTheErrorObjectThenTheDetail)
{
    // The message inside error comes before detail, and detail counts only when it is text, so the
    // list in the third row gives nothing. An error that is plain text is not taken here, although
    // parse accepts one in a stream line.
    const struct {
        const char* body;
        std::optional<QString> expected;
    } cases[] = {
        {R"({"error":{"message":"bad model"},"detail":"other"})", QStringLiteral("bad model")},
        {R"({"detail":"Invalid API key"})", QStringLiteral("Invalid API key")},
        {R"({"detail":[{"loc":["body"]}]})", std::nullopt},
        {R"({"error":"text"})", std::nullopt},
        {"<html><body>Internal Server Error</body></html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatStreamLine::errorMessage(QByteArray(c.body)), c.expected) << c.body;
}

TEST(ChatStreamError, DescriptionsAreTheUsersTexts)
{
    // A message that came with the status is shown as it is. Without one the status decides: 500
    // has its own wording, while 599 gets the general one.
    EXPECT_EQ(ChatStreamError::http(401, QStringLiteral("Invalid API key")).description(), QStringLiteral("Invalid API key"));
    EXPECT_EQ(ChatStreamError::http(500, std::nullopt).description(), QStringLiteral("internal server error"));
    EXPECT_EQ(ChatStreamError::http(599, std::nullopt).description(), QStringLiteral("server error"));
    EXPECT_EQ(ChatStreamError::invalidResponse().description(),
              QStringLiteral("The server sent a response Ask AI could not read."));
    // Equality looks at what the error carries: the same text matches, and 500 differs from 502
    // although neither has a message.
    EXPECT_EQ(ChatStreamError::server(QStringLiteral("boom")), ChatStreamError::server(QStringLiteral("boom")));
    EXPECT_FALSE(ChatStreamError::http(500, std::nullopt) == ChatStreamError::http(502, std::nullopt));
}

}
