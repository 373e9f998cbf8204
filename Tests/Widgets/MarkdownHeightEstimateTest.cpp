#include "Widgets/MarkdownHeightEstimate.h"

#include <QByteArray>

#include <cmark-gfm.h>

#include <gtest/gtest.h>

namespace {

QByteArray codeOf(int lines)
{
    return "```\n" + QByteArray("x = 1\n").repeated(lines) + "```";
}

}

// A kind's padding and line height are unknown to the rule: what the built
// blocks measured fits them, and blocks of sizes not seen yet follow the fit.
TEST(MarkdownHeightEstimate, BlocksOfSizesNotSeenFollowWhatTheBuiltOnesMeasured)
{
    MarkdownHeightEstimate estimate(MarkdownStyle::documentation());
    const int width = 400;
    // Code blocks measured as a 40-pixel header and 18 pixels a line.
    for (const int lines : {2, 3, 6})
        estimate.learn(CMARK_NODE_CODE_BLOCK, codeOf(lines), width, 40 + 18 * lines);
    for (const int lines : {1, 11, 30}) {
        const QByteArray code = codeOf(lines);
        const qreal raw = estimate.raw(CMARK_NODE_CODE_BLOCK, code, width);
        EXPECT_NEAR(estimate.fitted(CMARK_NODE_CODE_BLOCK, raw), 40 + 18 * lines, 1.0) << lines << " lines";
    }
    // Three blocks together are as tall as the three apart.
    const qreal three = estimate.raw(CMARK_NODE_CODE_BLOCK, codeOf(1), width) +
                        estimate.raw(CMARK_NODE_CODE_BLOCK, codeOf(4), width) +
                        estimate.raw(CMARK_NODE_CODE_BLOCK, codeOf(9), width);
    EXPECT_NEAR(estimate.fitted(CMARK_NODE_CODE_BLOCK, three, 3), 3 * 40 + 18 * 14, 1.0);
}

TEST(MarkdownHeightEstimate, ParagraphsWrapAtTheWidthAndBlocksOfOneSizeGiveARatio)
{
    MarkdownHeightEstimate estimate(MarkdownStyle::documentation());
    const QByteArray paragraph = QByteArray("word ").repeated(200);
    EXPECT_GT(estimate.raw(CMARK_NODE_PARAGRAPH, paragraph, 200), 1.8 * estimate.raw(CMARK_NODE_PARAGRAPH, paragraph, 400))
        << "half as wide, twice the lines";
    // Only one size measured: estimates scale by what it measured against its estimate.
    const qreal raw = estimate.raw(CMARK_NODE_PARAGRAPH, paragraph, 400);
    const int measured = int(1.5 * raw);
    estimate.learn(CMARK_NODE_PARAGRAPH, paragraph, 400, measured);
    EXPECT_NEAR(estimate.fitted(CMARK_NODE_PARAGRAPH, 2 * raw, 2), 2 * measured, 1.0);
    EXPECT_EQ(estimate.fitted(CMARK_NODE_HEADING, 17), 17) << "a kind not measured keeps the rule's estimate";
}
