#pragma once

#include "Net/DTO/BenchResultDTO.h"
#include "Net/DTO/BenchUploadStateDTO.h"
#include "Net/DTO/BenchmarkContextProfile.h"

#include <QList>

// Every result of one throughput run so far, and its submission state.
struct BenchResultsResponse {
    QString benchId;
    QString status; // compared lower-cased: "completed", "error", "cancelled"
    std::optional<BenchmarkContextProfile> contextProfile; // an unknown text fails the reply
    QList<BenchResultDTO> results;
    std::optional<QString> error;
    std::optional<BenchUploadStateDTO> uploadState;
    VORN_RECORD(BenchResultsResponse, benchId, status, contextProfile, results, error, uploadState)
};
