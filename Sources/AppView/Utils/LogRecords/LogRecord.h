#pragma once

#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QString>

#include <optional>

// One entry of the server's log: its header line and its continuation lines.
struct LogRecord {
    qint64 line = 0;   // zero-based index of the entry's first line in the whole file
    QString time;      // the stamp as written; empty for lines before the first entry
    QString module;    // the logger name, untrimmed
    std::optional<LogLevel> level;
    QString message;   // header message, then "\n" + each continuation line
    qint64 lineCount = 1;

    // The one-line summary: the message up to its first line feed.
    QStringView firstLine() const;

    bool operator==(const LogRecord&) const = default;
};
