#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One throughput run waiting in the server's queue.
struct BenchQueueItem {
    std::optional<QString> queueId;
    QString modelId;
    bool external = false;
    VORN_RECORD(BenchQueueItem, queueId, modelId, external)
};
