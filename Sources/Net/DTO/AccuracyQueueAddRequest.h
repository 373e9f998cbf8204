#pragma once

#include "Net/RecordFields.h"

#include <QMap>
#include <QString>

// Body of queueing an accuracy job: benchmark key -> questions (0 = all).
struct AccuracyQueueAddRequest {
    QString modelId;
    QMap<QString, qint64> benchmarks;
    qint64 batchSize = 4;
    bool enableThinking = false;
    VORN_RECORD(AccuracyQueueAddRequest, modelId, benchmarks, batchSize, enableThinking)
};
