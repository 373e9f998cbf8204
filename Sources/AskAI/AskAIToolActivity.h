#pragma once

#include <QString>

// The one line a user sees for a tool call, while and after it runs.
struct AskAIToolActivity {
    enum class Kind { search, read, screen };

    Kind kind = Kind::search;
    QString detail;  // the query, the site being read; empty for a screenshot
    bool isRunning = true;
    bool failed = false;

    bool operator==(const AskAIToolActivity&) const = default;

    // Running wins over failed; otherwise failed, otherwise done.
    QString text() const;
};
