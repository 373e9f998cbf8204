/*
 * Gathers the per-model records with memory and request totals. The totals are stored fields, not
 * sums computed from the list, so the two need not agree.
 */
#pragma once

#include "Net/DTO/ActiveModelDTO.h"
#include "Net/RecordCoder.h"

#include <QList>

#include <optional>

struct ActiveModelsDTO {
    QList<ActiveModelDTO> models;
    std::optional<qint64> modelMemoryUsed;
    std::optional<qint64> modelMemoryMax;
    std::optional<qint64> totalActiveRequests;
    std::optional<qint64> totalWaitingRequests;

    VORN_RECORD(ActiveModelsDTO, models, modelMemoryUsed, modelMemoryMax, totalActiveRequests,
                totalWaitingRequests)
};
