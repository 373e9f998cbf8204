#pragma once

#include <QtGlobal>

// Type sizes and spacing of rendered Markdown, in interface points. Each place
// that shows Markdown picks its style; colours always come from the theme.
struct MarkdownStyle {
    qreal bodySize = 13;
    qreal codeSize = 12;
    qreal headingSizes[6] = {22, 18, 15, 13.5, 13, 13};
    // Line height in percent of the font's natural height.
    qreal lineHeight = 135;
    qreal blockSpacing = 10;
    qreal listIndent = 18;

    // Documentation-like: roomy, headings clearly stepped (release notes, model cards).
    static MarkdownStyle documentation() { return {}; }
};
