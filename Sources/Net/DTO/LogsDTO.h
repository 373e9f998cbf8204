/*
 * Carries log text with a line total, its file name and available files.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

struct LogsDTO {
    QString logs;
    qint64 totalLines = 0;
    QString logFile;
    QStringList availableFiles;

    VORN_RECORD(LogsDTO, logs, totalLines, logFile, availableFiles)
};
