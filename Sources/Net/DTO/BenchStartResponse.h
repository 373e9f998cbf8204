#pragma once

#include "Net/DTO/BenchQueueItem.h"

#include <QList>

// Reply of starting a throughput run: started at once, or queued.
struct BenchStartResponse {
    std::optional<QString> benchId;
    QString status; // "queued" when waiting behind another run
    std::optional<qint64> totalTests;
    std::optional<QString> queueId;
    std::optional<QList<BenchQueueItem>> queue;

    bool isStarted() const { return benchId && status != QLatin1String("queued"); }
    // How many runs wait ahead of this one; 0 when the queue does not say.
    qint64 runsAhead() const;

    VORN_RECORD(BenchStartResponse, benchId, status, totalTests, queueId, queue)
};
