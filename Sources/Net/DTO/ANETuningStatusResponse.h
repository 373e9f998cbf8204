#pragma once

#include "Net/DTO/ANETuningCandidateDTO.h"
#include "Net/DTO/ANETuningRecommendationDTO.h"

#include <QList>

// Progress of an ANE tuning run, its candidates and, once known, the recommendation.
struct ANETuningStatusResponse {
    QString tuningId;
    QString modelId;
    QString status; // exactly "running" while going on
    QString phase;
    QString message;
    qint64 current = 0;
    qint64 total = 0;
    QList<ANETuningCandidateDTO> results;
    std::optional<ANETuningRecommendationDTO> recommendation;
    std::optional<QString> error;
    std::optional<QString> terminationReason;

    bool isRunning() const { return status == QLatin1String("running"); }

    VORN_RECORD(ANETuningStatusResponse, tuningId, modelId, status, phase, message, current, total, results,
                recommendation, error, terminationReason)
};
