#pragma once

#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QString>

#include <optional>

// One entry of the server's log: its header line and its continuation lines.
// Its texts are slices of one shared text (the parsed log), so a parse copies
// no characters per entry.
class LogRecord {
public:
    // A range of the shared text.
    struct Slice {
        qsizetype start = 0;
        qsizetype size = 0;
    };

    LogRecord() = default;
    // An entry holding its own texts.
    LogRecord(qint64 line, const QString& time, const QString& module, std::optional<LogLevel> level,
              const QString& message, qint64 lineCount);
    // An entry whose texts are ranges of `source`.
    LogRecord(const QString& source, qint64 line, Slice time, Slice module, std::optional<LogLevel> level,
              Slice message, qint64 lineCount);

    qint64 line = 0;   // zero-based index of the entry's first line in the whole file
    std::optional<LogLevel> level;
    qint64 lineCount = 1;

    // The stamp as written; empty for lines before the first entry.
    QStringView time() const { return slice(m_time); }
    // The logger name, untrimmed.
    QStringView module() const { return slice(m_module); }
    // The header message, then "\n" + each continuation line.
    QStringView message() const { return slice(m_message); }
    // The one-line summary: the message up to its first line feed.
    QStringView firstLine() const;

    // Entries are equal by content, whatever text they are slices of.
    bool operator==(const LogRecord& other) const;

private:
    QStringView slice(Slice range) const { return QStringView(m_source).mid(range.start, range.size); }

    QString m_source;
    Slice m_time;
    Slice m_module;
    Slice m_message;
};
