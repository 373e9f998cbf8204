/*
 * Checks the static text helpers behind the spoken captions, none of which needs a controller
 * object. One table splits a transcript into sentence lines and keeps the last few, another cuts a
 * text to the share of it already heard, and a last test fixes the assumed speaking time per
 * character.
 */
#include "AskAI/TalkAIController.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char* name;
    const char* text;
    int limit;
    QList<QString> lines;
};

class TalkAICaptionLines : public testing::TestWithParam<LinesCase> {};

TEST_P(TalkAICaptionLines, SplitsIntoSentencesAndKeepsTheLast)
{
    const LinesCase& c = GetParam();
    EXPECT_EQ(TalkAIController::captionLines(QString::fromUtf8(c.text), c.limit), c.lines);
}

// A full stop ends a sentence only where a space or the end follows, so "3.5" and "example.com"
// stay whole, while the ideographic stop needs no space after it. Closing quotes and brackets stay
// with their sentence. Runs of white space, line breaks included, shrink to one space. With limit
// 3, five sentences leave C, D and E, and limit 0 leaves no lines.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkAICaptionLines,
    testing::Values(
        LinesCase {"twoSentences", "Hello there. How are you?", 3, {"Hello there.", "How are you?"}},
        LinesCase {"ellipsis", "Wait... what happened", 3, {"Wait... what happened"}},
        LinesCase {"ellipsisAtTheEnd", "Well...", 3, {"Well..."}},
        LinesCase {"decimal", "It costs 3.5 dollars today.", 3, {"It costs 3.5 dollars today."}},
        LinesCase {"stopBeforeALetter", "Visit example.com now", 3, {"Visit example.com now"}},
        LinesCase {"japanese", "今日は晴れです。明日は？", 3, {"今日は晴れです。", "明日は？"}},
        LinesCase {"ideographicStopBeforeAFullStop", "そうです。.はい", 3, {"そうです。.はい"}},
        LinesCase {"lineBreak", "one\ntwo", 3, {"one two"}},
        LinesCase {"fiveSentences", "A one. B two. C three. D four. E five.", 3, {"C three.", "D four.", "E five."}},
        LinesCase {"empty", "", 3, {}},
        LinesCase {"noEnd", "no end here", 3, {"no end here"}},
        LinesCase {"closingQuote", "He said \"Really?\" Then he left.", 3, {"He said \"Really?\"", "Then he left."}},
        LinesCase {"closingBracket", "(Yes!) Fine.", 3, {"(Yes!)", "Fine."}},
        LinesCase {"repeatedSpace", "  So   much \t space.  ", 3, {"So much space."}},
        LinesCase {"limitZero", "One. Two.", 0, {}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    QString text;
    double share;
    QString shown;
};

class TalkAICaptionCut : public testing::TestWithParam<CutCase> {};

TEST_P(TalkAICaptionCut, ShowsTheHeardShareToTheEndOfAWord)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(TalkAIController::captionCut(c.text, c.share), c.shown);
}

// A hundred characters whose 40th falls inside the word "abcdefgh" (37 to 44).
const QString kHundred = QString(36, QLatin1Char('a')) + QStringLiteral(" abcdefgh ") + QString(54, QLatin1Char('b'));

// The cut moves forward to the end of the word it falls in: 0.4 of kHundred is 40, inside the word
// at 37 to 44, so 45 characters show. In "Pi is 3.14 now" 0.45 * 14 = 6.3 falls on the "3", and
// the point ends that word. Japanese text is not extended, and Latin letters stop where katakana
// begins, but Hangul runs on to the space. A share above 1 shows the whole text, and combining
// marks or an emoji's skin tone are not cut off.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkAICaptionCut,
    testing::Values(
        CutCase {"fortyOfAHundred", kHundred, 0.4, kHundred.left(45)},
        CutCase {"nothingPlayed", QStringLiteral("Hello there"), 0, QString()},
        CutCase {"allPlayed", QStringLiteral("Hello there"), 1.5, QStringLiteral("Hello there")},
        CutCase {"atASpace", QStringLiteral("ab cd"), 0.4, QStringLiteral("ab")},
        CutCase {"decimalStopsAtThePoint", QStringLiteral("Pi is 3.14 now"), 0.45, QStringLiteral("Pi is 3")},
        CutCase {"japaneseStaysAtTheCharacter", QStringLiteral("今日はいい天気ですね"), 0.5, QStringLiteral("今日はいい")},
        CutCase {"katakanaAfterLatin", QStringLiteral("abカタカナ"), 0.2, QStringLiteral("ab")},
        CutCase {"koreanCompletesTheWord", QStringLiteral("안녕하세요 여러분"), 0.2, QStringLiteral("안녕하세요")},
        CutCase {"devanagariKeepsItsMarks", QStringLiteral("नमस्ते दुनिया"), 0.1, QStringLiteral("नमस्ते")},
        CutCase {"emojiIsOneCharacter", QStringLiteral("👍🏽 ok"), 0.25, QStringLiteral("👍🏽")}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Mixed text takes the slow rate as a whole, not an average, and an empty text gets the Latin
// rate.
TEST(TalkAICaptionRate, SlowerForScriptsWithoutSpacesAndHangul)
{
    EXPECT_DOUBLE_EQ(TalkAIController::defaultSecondsPerChar(QStringLiteral("Hello there")), 0.06);
    EXPECT_DOUBLE_EQ(TalkAIController::defaultSecondsPerChar(QStringLiteral("Hi こんにちは")), 0.17);
    EXPECT_DOUBLE_EQ(TalkAIController::defaultSecondsPerChar(QStringLiteral("안녕")), 0.17);
    EXPECT_DOUBLE_EQ(TalkAIController::defaultSecondsPerChar(QString()), 0.06);
}

}
