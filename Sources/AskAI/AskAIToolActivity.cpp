/*
 * Picks the user's line for a tool call from a table indexed by kind and state, has its fixed part
 * localized, and appends the query or site where there is one.
 */
#include "AskAI/AskAIToolActivity.h"

#include "Shared/Localized.h"

namespace {

struct Line {
    const char* key;
    const char* english;
    const char* comment;
};

// Per kind: running, done, failed. Texts ending in a space are followed by the detail.
constexpr Line kLines[3][3] = {
    {{"askai.tool.search.running", "Searching the web: ",
      "Ask AI tool line while a web search runs; the argument is the query"},
     {"askai.tool.search.done", "Searched the web: ", "Ask AI tool line after a web search; the argument is the query"},
     {"askai.tool.search.failed", "Web search failed: ",
      "Ask AI tool line after a failed web search; the argument is the query"}},
    {{"askai.tool.read.running", "Reading ", "Ask AI tool line while a web page is fetched; the argument is the site"},
     {"askai.tool.read.done", "Read ", "Ask AI tool line after a web page was fetched; the argument is the site"},
     {"askai.tool.read.failed", "Couldn't read ",
      "Ask AI tool line after a page fetch failed; the argument is the site"}},
    {{"askai.tool.screen.running", "Looking at your screen", "Ask AI tool line while a screenshot is taken"},
     {"askai.tool.screen.done", "Looked at your screen", "Ask AI tool line after a screenshot was sent to the model"},
     {"askai.tool.screen.failed", "Couldn't capture the screen", "Ask AI tool line after a screenshot failed"}},
};

}

QString AskAIToolActivity::text() const
{
    // Maps the two flags to a column. A failed page read has kind 1 and state 2, which selects
    // "Couldn't read ".
    const int state = isRunning ? 0 : failed ? 2 : 1;
    const Line& line = kLines[int(kind)][state];
    const QString lead = localized(line.key, line.english, line.comment);
    // The screen texts are complete and have no trailing space, so any detail is ignored for them.
    return kind == Kind::screen ? lead : lead + detail;
}
