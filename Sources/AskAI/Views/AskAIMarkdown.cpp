/*
 * Fills one MarkdownStyle with the sizes, gaps and widget factories of an answer and hands out
 * that same instance on each call. The factories are lambdas kept in the style, through which the
 * Markdown view gets this panel's code blocks and quotes.
 */
#include "AskAI/Views/AskAIMarkdown.h"

#include "AskAI/Views/AskAIBlockquote.h"
#include "AskAI/Views/AskAICodeBlock.h"

namespace {

constexpr qreal body = 14;

MarkdownStyle makeAnswerTheme()
{
    MarkdownStyle style;
    style.bodySize = body;
    // With a body of 14 this gives 12.32 for code, and the headings below come to 19.6, 17.5,
    // 15.4, 14, 12.25 and 11.9.
    style.codeSize = 0.88 * body;
    // Levels 1 to 3 are the answer's own; 4 to 6 keep the usual stepped look.
    const qreal sizes[6] = {1.4 * body, 1.25 * body, 1.1 * body, body, 0.875 * body, 0.85 * body};
    const qreal tops[6] = {16, 14, 12, 12, 12, 12};
    const qreal bottoms[6] = {8, 8, 6, 8, 8, 8};
    for (int level = 0; level < 6; ++level) {
        style.headingSizes[level] = sizes[level];
        style.headingWeights[level] = QFont::DemiBold;
        style.headingTop[level] = tops[level];
        style.headingBottom[level] = bottoms[level];
    }
    style.lineSpacingEm = 0.2;
    style.codeLineSpacingEm = 0.225;
    style.blockSpacing = 10;
    style.blockTop = 0;
    style.blockBottom = 10;
    style.inlineCodeShade = 0.08;
    style.stripedTables = true;
    style.codeBlock = [](const MarkdownCodeBlock& configuration) -> QWidget* { return new AskAICodeBlock(configuration); };
    // The unchecked cast relies on the widget having come from `codeBlock` above: change the two
    // together.
    style.codeBlockChanged = [](QWidget* widget, const MarkdownCodeBlock& configuration) {
        return static_cast<AskAICodeBlock*>(widget)->showCode(configuration);
    };
    style.blockQuote = [](const MarkdownQuote& configuration) -> QWidget* { return new AskAIBlockquote(configuration); };
    return style;
}

}

const MarkdownStyle& AskAIMarkdown::answerTheme()
{
    static const MarkdownStyle theme = makeAnswerTheme();
    return theme;
}
