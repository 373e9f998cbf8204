#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <functional>

class MarkdownBlockView;
class QWidget;

// A fenced or indented code block as the renderer hands it to a block
// builder: the fence's info string (empty when there is none), the raw code,
// and the code already rendered.
struct MarkdownCodeBlock {
    QString info;
    QString content;
    MarkdownBlockView* label = nullptr;
};

// A top-level block quote as the renderer hands it to a block builder: its
// blocks already rendered (one text, or texts with code blocks between them),
// and their words without any markup.
struct MarkdownQuote {
    QWidget* content = nullptr;
    QString plainText;
};

// Type sizes and spacing of rendered Markdown, in interface points. Each place
// that shows Markdown picks its style; colours always come from the theme.
struct MarkdownStyle {
    qreal bodySize = 13;
    qreal codeSize = 12;
    qreal headingSizes[6] = {22, 18, 15, 13.5, 13, 13};
    QFont::Weight headingWeights[6] = {QFont::DemiBold, QFont::DemiBold, QFont::Bold,
                                       QFont::Bold,     QFont::Bold,     QFont::Bold};
    // Space above and below a top-level heading; between two top-level blocks
    // the larger of the upper one's space below and the lower one's above.
    qreal headingTop[6] = {10, 10, 10, 10, 10, 10};
    qreal headingBottom[6] = {10, 10, 10, 10, 10, 10};
    // Line height in percent of the font's natural height...
    qreal lineHeight = 135;
    // ...or, when above zero, a fixed gap between lines in ems of the text.
    qreal lineSpacingEm = 0;
    qreal codeLineSpacingEm = 0;
    qreal blockSpacing = 10;
    // Space above and below other top-level blocks (paragraphs, lists, tables, code, quotes).
    qreal blockTop = 10;
    qreal blockBottom = 10;
    qreal listIndent = 18;
    // Inline code: shaded with the code colour, or, when above zero, the text colour at this opacity.
    qreal inlineCodeShade = 0;
    // Tables: a shaded header row, or all rows plain with every odd body row shaded.
    bool stripedTables = false;
    // Builders of the widget that shows a code block (top-level or nested) or a
    // top-level block quote; when absent the rendered block is drawn on a code
    // tile or beside a bar, and nested code is shaded line by line.
    std::function<QWidget*(const MarkdownCodeBlock&)> codeBlock;
    // Takes a code block widget the builder made on to the block's new code
    // (its label already shows it), as a streamed answer writes it; false when
    // the widget cannot show it (another language) and a new one is built.
    std::function<bool(QWidget*, const MarkdownCodeBlock&)> codeBlockChanged;
    std::function<QWidget*(const MarkdownQuote&)> blockQuote;

    // Documentation-like: roomy, headings clearly stepped (release notes, model cards).
    static MarkdownStyle documentation() { return {}; }
};
