// A character cut in two between stream pieces, as a server that counts in
// UTF-16 units sends it: each line keeps its half, the joined text shows the
// character once, and a half without its partner shows as U+FFFD.
#include "AskAI/ChatStreamLine.h"
#include "AskAI/RealtimeVoiceEvent.h"
#include "AskAI/TalkAIReplyCaption.h"
#include "AskAI/TextPieceJoiner.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SplitCase {
    const char* name;
    // Pasted unchanged between JSON quotes, so a quote in it must be written as an escape.
    const char* first;   // the JSON text of the first piece (escapes as sent)
    const char* second;  // and of the second
    QString shown;       // what the two joined show
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

const QString kReplacement = QStringLiteral("\uFFFD");

QByteArray chatLine(const char* content)
{
    return QByteArray(R"(data: {"choices":[{"delta":{"content":")") + content + R"("}}]})";
}

QByteArray transcriptMessage(const char* delta)
{
    return QByteArray(R"({"type":"response.output_audio_transcript.delta","item_id":"i","delta":")") + delta + "\"}";
}

class SplitCharacter : public testing::TestWithParam<SplitCase> {};

// One joiner takes both pieces, since a high half at the end of the first can be judged only when
// the second arrives.
TEST_P(SplitCharacter, ChatLinesJoinedShowEveryCharacter)
{
    TextPieceJoiner joiner;
    QString shown;
    for (const char* piece : {GetParam().first, GetParam().second}) {
        const ChatStreamLine line = ChatStreamLine::parse(chatLine(piece));
        ASSERT_EQ(line.kind, ChatStreamLine::Kind::delta) << piece;
        shown += joiner.append(line.content);
    }
    // A high half still waiting when the text ends comes out here as U+FFFD; without this call
    // LoneHighHalfAtTheEnd would stop at "okx ".
    shown += joiner.finish();
    EXPECT_EQ(shown, GetParam().shown);
}

TEST_P(SplitCharacter, TranscriptDeltasJoinedShowEveryCharacter)
{
    TalkAIReplyCaption reply;
    for (const char* piece : {GetParam().first, GetParam().second}) {
        const std::optional<RealtimeVoiceEvent> event = RealtimeVoiceEvent::decode(QString::fromUtf8(transcriptMessage(piece)));
        // Ends the test before the empty optional would be read.
        ASSERT_TRUE(event) << piece;
        reply.append(std::get<RealtimeVoiceEvent::Transcript>(event->payload).text);
    }
    // The caption has to be finished before its text is compared, for the same reason as the
    // joiner.
    reply.finish(1.0);
    EXPECT_EQ(reply.text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitCharacter,
    testing::Values(
        SplitCase{"PairAcrossTwoLines", R"(bcdefg\ud83d)", R"(\ude00 ok नम)", QString::fromUtf8("bcdefg😀 ok नम")},
        SplitCase{"PairOfAFlagAcrossTwoLines", R"(a \ud83c\uddee\ud83c)", R"(\uddf3 b)", QString::fromUtf8("a 🇮🇳 b")},
        SplitCase{"LoneHighHalfAtTheEnd", "ok", R"(x \ud83d)", "okx " + kReplacement},
        SplitCase{"LoneHighHalfBeforeOtherText", R"(ab\ud83d)", "cd", "ab" + kReplacement + "cd"},
        SplitCase{"LoneLowHalfFirst", R"(\ude00 ok)", "fine", kReplacement + " okfine"},
        SplitCase{"LoneHalfBesideAnEscapedQuote", R"(say \"\ud83d\")", R"(\ude00)",
                  "say \"" + kReplacement + "\"" + kReplacement},
        SplitCase{"LoneHalfBesideANoncharacter", R"(\ufdd0x\ud83d)", "\\ude00\xef\xb7\x91y",
                  QString::fromUtf8("\xef\xb7\x90x😀\xef\xb7\x91y")}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// A single line cannot know whether a partner follows, so parsing must hand over the bare half and
// leave any replacement to the joining. Reasoning and content stay separate texts, each with its
// own halves.
TEST(SplitCharacterLine, EachLineKeepsItsHalfAsItCame)
{
    const ChatStreamLine first = ChatStreamLine::parse(chatLine(R"(bcdefg\ud83d)"));
    EXPECT_EQ(first.content, QStringLiteral("bcdefg") + QChar(0xD83D));
    const ChatStreamLine second = ChatStreamLine::parse(
        R"(data: {"choices":[{"delta":{"reasoning_content":"\ude00 r","content":"c"}}]})");
    EXPECT_EQ(second.reasoning, QChar(0xDE00) + QStringLiteral(" r"));
    EXPECT_EQ(second.content, QStringLiteral("c"));
}

}
