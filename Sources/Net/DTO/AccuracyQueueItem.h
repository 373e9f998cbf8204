#pragma once

#include "Net/RecordFields.h"

#include <QList>
#include <QString>

// One accuracy job waiting to run.
struct AccuracyQueueItem {
    QString modelId;
    QList<QString> benchmarks;
    VORN_RECORD(AccuracyQueueItem, modelId, benchmarks)
};
