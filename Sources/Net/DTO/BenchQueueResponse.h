#pragma once

#include "Net/DTO/BenchQueueItem.h"

#include <QList>

// The waiting runs after a queue entry was removed, next run first.
struct BenchQueueResponse {
    QList<BenchQueueItem> queue;
    VORN_RECORD(BenchQueueResponse, queue)
};
