#pragma once

#include "Widgets/MarkdownStyle.h"

// The look of Ask AI answers in the shared Markdown view: 14-point body text,
// semibold headings stepped in ems, striped tables with hairline borders, and
// code blocks and quotes that carry their own copy buttons.
class AskAIMarkdown {
public:
    // Built on first use and shared by every answer; colours come from the
    // theme at paint time, so it needs no rebuild when the appearance changes.
    static const MarkdownStyle& answerTheme();
};
