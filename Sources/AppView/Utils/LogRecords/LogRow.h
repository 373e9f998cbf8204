#pragma once

#include "AppView/Utils/LogRecords/LogRecord.h"

#include <QStringList>

// One row of the log table: an entry and the times of the equal entries
// that directly followed it and were folded into it.
struct LogRow {
    LogRecord record;
    QStringList times;

    // Absolute line numbers are unique per parse, so they identify the row.
    qint64 id() const { return record.line; }

    bool operator==(const LogRow&) const = default;
};
