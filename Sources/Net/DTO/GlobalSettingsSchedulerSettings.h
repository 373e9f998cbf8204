/*
 * Holds the scheduler section: limits on parallel work, chunked prefill and two priorities.
 * Priorities stay text, so an unfamiliar word can still be held.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsSchedulerSettings {
    qint64 maxConcurrentRequests = 0;
    std::optional<qint64> embeddingBatchSize;
    std::optional<bool> chunkedPrefill;
    std::optional<QString> prefillPriority;
    std::optional<QString> concurrentPriority;

    VORN_RECORD(GlobalSettingsSchedulerSettings, maxConcurrentRequests, embeddingBatchSize, chunkedPrefill,
                prefillPriority, concurrentPriority)
};
