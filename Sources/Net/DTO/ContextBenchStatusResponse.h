#pragma once

#include "Net/DTO/ContextBenchResultDTO.h"

// Progress of a long-context run, with its result once there is one.
struct ContextBenchStatusResponse {
    QString benchId;
    QString status;
    QString phase;
    double progress = 0; // percent, 0...100
    QString message;
    std::optional<ContextBenchResultDTO> result;
    std::optional<QString> error;

    // "completed", "cancelled" or "error" in any letter case.
    bool isTerminal() const;

    VORN_RECORD(ContextBenchStatusResponse, benchId, status, phase, progress, message, result, error)
};
