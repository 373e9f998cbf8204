/*
 * Holds a progress report in which every field may be absent, so readers must check each one
 * before use; a missing count stays distinct from zero.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// The latest progress report of the running accuracy job.
struct AccuracyProgressDTO {
    std::optional<QString> modelId;
    std::optional<QString> message;
    std::optional<qint64> current;
    std::optional<qint64> total;
    std::optional<qint64> benchCurrent;
    std::optional<qint64> benchTotal;
    std::optional<QString> benchmark;
    VORN_RECORD(AccuracyProgressDTO, modelId, message, current, total, benchCurrent, benchTotal, benchmark)
};
