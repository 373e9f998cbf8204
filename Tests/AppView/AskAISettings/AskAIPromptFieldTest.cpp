/*
 * Checks the rules behind the prompt field as plain function calls, with no widget: how a
 * placeholder token is appended, when a reset is offered, and which example text describes a
 * placeholder.
 */
#include "AppView/ViewModels/AskAISettings/AskAIPromptFieldRules.h"

#include <gtest/gtest.h>

namespace {

struct InsertionCase {
    const char* text;
    const char* result;
};

class AskAIPromptInsertionTest : public testing::TestWithParam<InsertionCase> {};

// A space goes in only when the text is not empty and does not already end in white space. "Today"
// gains one, "Today\t" keeps just its tab, and "{time}" gains one because it ends in a brace.
TEST_P(AskAIPromptInsertionTest, AppendsTheTokenWithOneSpaceWhenNeeded)
{
    EXPECT_EQ(AskAIPromptFieldRules::appendingToken(QString::fromUtf8(GetParam().text), QStringLiteral("{date}")),
              QString::fromUtf8(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(Spacing, AskAIPromptInsertionTest,
                         testing::Values(InsertionCase{"", "{date}"}, InsertionCase{"Today", "Today {date}"},
                                         InsertionCase{"Today ", "Today {date}"},
                                         InsertionCase{"Today\t", "Today\t{date}"},
                                         InsertionCase{"Today\n", "Today\n{date}"},
                                         InsertionCase{"{time}", "{time} {date}"}));

// Without a known default there is nothing to go back to, so no reset shows. Both a longer and a
// shorter text than "abc" count as different.
TEST(AskAIPromptResetTest, ShowsOnlyWhileTheTextDiffersFromAKnownDefault)
{
    EXPECT_FALSE(AskAIPromptFieldRules::showsReset(QStringLiteral("x"), std::nullopt));
    EXPECT_FALSE(AskAIPromptFieldRules::showsReset(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_TRUE(AskAIPromptFieldRules::showsReset(QStringLiteral("abcd"), QStringLiteral("abc")));
    EXPECT_TRUE(AskAIPromptFieldRules::showsReset(QStringLiteral("ab"), QStringLiteral("abc")));
}

TEST(AskAIPromptExampleTest, DescribesAppModelAndClipboardWithoutReadingThem)
{
    PromptContext context;
    bool read = false;
    // Notes any call, so the check at the end proves that describing the clipboard does not read
    // it.
    context.readClipboard = [&] {
        read = true;
        return std::optional<QString>(QStringLiteral("secret"));
    };
    // A fixed moment in the context's own time zone keeps the expected date independent of the
    // clock and zone of the machine.
    context.now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), context.timeZone);
    EXPECT_EQ(AskAIPromptFieldRules::example(PromptPlaceholder::date, context), QStringLiteral("2026-03-04"));
    EXPECT_EQ(AskAIPromptFieldRules::example(PromptPlaceholder::clipboard, context),
              QStringLiteral("Text on the clipboard, up to 4,000 characters"));
    EXPECT_EQ(AskAIPromptFieldRules::example(PromptPlaceholder::app, context),
              QStringLiteral("The app in front when Ask AI opens"));
    EXPECT_FALSE(read);
    // Even a text that uses the clipboard token brings no warning with the permission answer given
    // on this platform.
    EXPECT_FALSE(AskAIPromptFieldRules::showsClipboardWarning(QStringLiteral("{clipboard}"),
                                                              AskAIPromptFieldRules::clipboardNeedsPermission()));
}

}
