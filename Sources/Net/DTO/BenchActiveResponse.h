#pragma once

#include "Net/DTO/BenchQueueItem.h"

#include <QList>

// The executing throughput run, if any, and the runs waiting behind it.
struct BenchActiveResponse {
    bool running = false;
    std::optional<QString> benchId;
    std::optional<QString> modelId;
    std::optional<QString> queueId;
    QList<BenchQueueItem> queue;
    VORN_RECORD(BenchActiveResponse, running, benchId, modelId, queueId, queue)
};
