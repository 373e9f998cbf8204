/*
 * Feeds raw message texts to Event::decode and compares each result with the exact event expected
 * for it. A table row holds a text and its event, and the parameterized test decodes that text
 * once. Comparing the two optionals covers both outcomes: the same payload type with equal fields,
 * or no event at all. The rows fix which missing or ill-typed fields fall back to a default and
 * which make the whole message give nothing.
 */
#include "AskAI/RealtimeVoiceEvent.h"

#include <gtest/gtest.h>

namespace {

using Event = RealtimeVoiceEvent;

struct DecodeCase {
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    // std::nullopt stands for a text that gives no event, so dropping a message is checked as
    // strictly as decoding one.
    std::optional<Event> expected;
};

// GoogleTest finds this overload through the namespace of DecodeCase and shows the case name in a
// failure, not the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class RealtimeVoiceEventDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(RealtimeVoiceEventDecode, GivesTheEventOfTheText)
{
    EXPECT_EQ(Event::decode(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

Event ev(Event::Payload payload) { return Event {std::move(payload)}; }

// An added output item needs an id, and one without a type still counts as a message, while a
// function_call starts no response. Audio must be strict base64: in "AAEC/w==" the group "AAEC"
// gives 00 01 02 and "/w==" gives ff, but a line break or the URL alphabet's "-" and "_" rejects
// the whole piece. The expected bytes carry the explicit length 4 because the first byte is zero.
// A finished response takes the id of its first output item whatever the type, f1 before m1, and
// the status "completed" when none was sent.
INSTANTIATE_TEST_SUITE_P(Table, RealtimeVoiceEventDecode, testing::Values(
    DecodeCase {"notJson", "hello", std::nullopt},
    DecodeCase {"array", R"([{"type": "error"}])", std::nullopt},
    DecodeCase {"noType", R"({"kind": "error"})", std::nullopt},
    DecodeCase {"typeNotString", R"({"type": 7})", std::nullopt},
    DecodeCase {"unknownType", R"({"type": "session.updated"})", std::nullopt},
    DecodeCase {"sessionFull",
                R"({"type": "session.created", "session": {"instructions": "Be brief.",
                    "capabilities": {"input_image": true, "tools": false}}})",
                ev(Event::SessionCreated {"Be brief.", {true, false}})},
    DecodeCase {"sessionAbsent", R"({"type": "session.created"})", ev(Event::SessionCreated {})},
    DecodeCase {"sessionIllTyped",
                R"({"type": "session.created", "session": {"instructions": null, "capabilities": {"tools": "yes"}}})",
                ev(Event::SessionCreated {})},
    DecodeCase {"messageItem",
                R"({"type": "response.output_item.added", "response_id": "r1", "item": {"type": "message", "id": "i1"}})",
                ev(Event::ResponseStarted {"i1", "r1"})},
    DecodeCase {"itemWithoutType", R"({"type": "response.output_item.added", "item": {"id": "i2"}})",
                ev(Event::ResponseStarted {"i2", ""})},
    DecodeCase {"functionCallItem",
                R"({"type": "response.output_item.added", "item": {"type": "function_call", "id": "i3"}})", std::nullopt},
    DecodeCase {"itemWithoutId", R"({"type": "response.output_item.added", "item": {"type": "message"}})",
                std::nullopt},
    DecodeCase {"noItem", R"({"type": "response.output_item.added", "response_id": "r"})", std::nullopt},
    DecodeCase {"audio", R"({"type": "response.output_audio.delta", "item_id": "i", "delta": "AAEC/w=="})",
                ev(Event::Audio {"i", QByteArray("\x00\x01\x02\xff", 4)})},
    DecodeCase {"audioLineBreak", R"({"type": "response.output_audio.delta", "item_id": "i", "delta": "AAEC\n/w=="})",
                std::nullopt},
    DecodeCase {"audioOutsideAlphabet", R"({"type": "response.output_audio.delta", "delta": "AA-C_w=="})",
                std::nullopt},
    DecodeCase {"audioMissing", R"({"type": "response.output_audio.delta", "item_id": "i"})", std::nullopt},
    DecodeCase {"transcript", R"({"type": "response.output_audio_transcript.delta", "item_id": "i", "delta": "Hi "})",
                ev(Event::Transcript {"i", "Hi "})},
    DecodeCase {"transcriptNoItem", R"({"type": "response.output_audio_transcript.delta", "delta": "x"})",
                ev(Event::Transcript {"", "x"})},
    DecodeCase {"transcriptNullDelta", R"({"type": "response.output_audio_transcript.delta", "delta": null})",
                std::nullopt},
    DecodeCase {"functionCall",
                R"({"type": "response.function_call_arguments.done", "call_id": "c", "name": "web_search",
                    "arguments": "{\"q\":1}", "response_id": "r"})",
                ev(Event::FunctionCall {"c", "web_search", R"({"q":1})", "r"})},
    DecodeCase {"functionCallDefaults", R"({"type": "response.function_call_arguments.done", "call_id": "c", "name": "n"})",
                ev(Event::FunctionCall {"c", "n", "", ""})},
    DecodeCase {"functionCallNoName", R"({"type": "response.function_call_arguments.done", "call_id": "c"})",
                std::nullopt},
    DecodeCase {"doneFunctionCallFirst",
                R"({"type": "response.done", "response": {"output": [{"type": "function_call", "id": "f1"},
                    {"type": "message", "id": "m1"}]}})",
                ev(Event::ResponseDone {"f1", "completed", ""})},
    DecodeCase {"doneWithStatus", R"({"type": "response.done", "response": {"status": "cancelled", "output": []}})",
                ev(Event::ResponseDone {"", "cancelled", ""})},
    DecodeCase {"doneWithResponseID",
                R"({"type": "response.done", "response": {"id": "r7", "output": [{"type": "function_call", "id": "f1"}]}})",
                ev(Event::ResponseDone {"f1", "completed", "r7"})},
    DecodeCase {"doneNoResponse", R"({"type": "response.done"})", ev(Event::ResponseDone {"", "completed", ""})},
    DecodeCase {"error", R"({"type": "error", "error": {"code": "item_not_found", "message": "No item"}})",
                ev(Event::Error {"item_not_found", "No item"})},
    DecodeCase {"errorEmpty", R"({"type": "error"})", ev(Event::Error {})}
), [](const auto& info) { return std::string(info.param.name); });

}
