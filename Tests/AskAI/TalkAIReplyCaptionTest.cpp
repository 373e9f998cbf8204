/*
 * Checks how much of a reply's text the caption shows for the seconds of audio played. The share
 * is the time played over the reply's length: the audio received once the text is done, before
 * that the longer of this and an estimate from the character count and a rate. finish() teaches
 * the rate, and clear() drops the text but keeps it.
 */
#include "AskAI/TalkAIReplyCaption.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Twenty characters: one-letter words, so a caption can end almost anywhere.
const QString kLetters = QStringLiteral("a b c d e f g h i j ");

struct ShownCase {
    const char* name;
    QString text;
    bool done;
    bool playing;
    double played;
    double received;
    QString shown;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class TalkAIReplyCaptionShown : public testing::TestWithParam<ShownCase> {};

// Half of twenty characters is ten, just before "f", and the caption runs on to the end of that
// word. With 0.42 s of an estimated 1.2 s the share is 35 %, seven characters: "a b c d".
TEST_P(TalkAIReplyCaptionShown, FollowsTheAudioPlayed)
{
    const ShownCase& c = GetParam();
    TalkAIReplyCaption reply;
    reply.append(c.text);
    if (c.done)
        reply.markDone();
    EXPECT_EQ(reply.shown(c.playing, c.played, c.received), c.shown);
}

// Before a reply has taught the rate, a Latin character takes 0.06 s: the
// twenty characters take 1.2 s.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkAIReplyCaptionShown,
    testing::Values(
        ShownCase {"notHeardYet", kLetters, false, false, 0, 1, QString()},
        ShownCase {"nothingReceived", kLetters, true, true, 0, 0, QString()},
        ShownCase {"noText", QString(), false, true, 0.5, 1, QString()},
        ShownCase {"doneHalfPlayedEndsAfterAWord", kLetters, true, true, 1, 2, QStringLiteral("a b c d e f")},
        ShownCase {"doneAllPlayed", kLetters, true, false, 2, 2, kLetters},
        ShownCase {"unfinishedUsesTheRate", kLetters, false, true, 0.42, 0.6, QStringLiteral("a b c d")},
        ShownCase {"unfinishedUsesTheAudioWhenLonger", kLetters, false, true, 1.4, 4, QStringLiteral("a b c d")}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// The first rate learned replaces the built-in 0.06 s. An average of the two, 0.13 s, would make
// 2.6 s and show more than "a b c d".
TEST(TalkAIReplyCaption, AFinishedReplyTeachesTheRateOfTheNext)
{
    TalkAIReplyCaption reply;
    reply.append(kLetters);
    reply.finish(4.0);  // 0.2 s a character
    EXPECT_TRUE(reply.isDone());

    reply.clear();
    EXPECT_TRUE(reply.text().isEmpty());
    EXPECT_FALSE(reply.isDone());
    reply.append(kLetters);
    // Twenty characters at 0.2 s make 4 s: 1.4 s played shows 35 %.
    EXPECT_EQ(reply.shown(true, 1.4, 0.5), QStringLiteral("a b c d"));
}

TEST(TalkAIReplyCaption, LaterRepliesAverageTheRate)
{
    TalkAIReplyCaption reply;
    reply.append(kLetters);
    reply.finish(2.0);  // 0.1 s a character
    reply.clear();
    reply.append(kLetters);
    reply.finish(6.0);  // 0.3 s a character: the rate becomes 0.2 s
    reply.clear();
    reply.append(kLetters);
    EXPECT_EQ(reply.shown(true, 1.4, 0), QStringLiteral("a b c d"));
}

// Zero seconds must not count as a rate: the built-in 0.06 s still holds, and 0.42 s of 1.2 s
// shows seven characters.
TEST(TalkAIReplyCaption, AReplyWithoutAudioTeachesNothing)
{
    TalkAIReplyCaption reply;
    reply.append(kLetters);
    reply.finish(0);
    reply.clear();
    reply.append(kLetters);
    EXPECT_EQ(reply.shown(true, 0.42, 0), QStringLiteral("a b c d"));
}

}
