/*
 * Combines the list of accuracy results with the running flag and the optional current model and
 * benchmark.
 */
#pragma once

#include "Net/DTO/AccuracyResultDTO.h"

#include <QList>

struct AccuracyResultsResponse {
    QList<AccuracyResultDTO> results;
    bool running = false;
    std::optional<QString> currentModel;
    std::optional<QString> currentBenchId;
    VORN_RECORD(AccuracyResultsResponse, results, running, currentModel, currentBenchId)
};
