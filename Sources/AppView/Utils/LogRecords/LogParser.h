#pragma once

#include "AppView/Utils/LogRecords/LogMemoryField.h"
#include "AppView/Utils/LogRecords/LogRecord.h"
#include "AppView/Utils/LogRecords/LogRow.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

using LogMemoryFigures = std::map<LogMemoryField, QString>;

// Reads the server's log text: entries of the form
// "yyyy-MM-dd hh:mm:ss,zzz - module - LEVEL - message" followed by
// continuation lines without prefix. Pure functions, safe on any thread.
namespace LogParser {

// The records of a tail of the log; totalLines (the file's line count as the
// server reports it) numbers them absolutely. The records share `text`.
QList<LogRecord> parse(const QString& text, qint64 totalLines);

// The table rows at a minimum level: hidden records vanish, directly repeated
// warnings, errors and criticals fold into one row.
QList<LogRow> rows(const QList<LogRecord>& records, LogLevel minLevel);

// The text without the entries (and their continuation lines) below minLevel.
QString filter(const QString& text, LogLevel minLevel);

// The line in the whole file of each line that filter() keeps, in order: the
// lines of the records at or above minLevel and of the lines before the first entry.
QList<qint64> filteredLineNumbers(const QList<LogRecord>& records, LogLevel minLevel);

// The figures of a memory-guard message, as written; nothing for other messages.
std::optional<LogMemoryFigures> memoryGuard(QStringView message);

}
