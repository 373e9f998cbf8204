#pragma once

#include "Net/DTO/AccuracyProgressDTO.h"
#include "Net/DTO/AccuracyQueueItem.h"

#include <QList>

// The running accuracy job, if any, and the jobs waiting behind it.
struct AccuracyQueueStatus {
    bool running = false;
    std::optional<QString> currentModel;
    std::optional<QString> currentBenchId;
    std::optional<AccuracyProgressDTO> lastProgress;
    std::optional<QString> phase;
    QList<AccuracyQueueItem> queue;

    // Running, with no phase or "pending", "loading" or "evaluating" exactly.
    bool isActivelyEvaluating() const;

    VORN_RECORD(AccuracyQueueStatus, running, currentModel, currentBenchId, lastProgress, phase, queue)
};
