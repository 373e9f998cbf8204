#pragma once

#include "Net/DTO/BenchFeatureFlagDTO.h"
#include "Net/DTO/BenchUploadResultDTO.h"

#include <QList>

// The community-leaderboard submission the server makes after a run.
struct BenchUploadStateDTO {
    QString phase; // "idle", "uploading", "done" or "skipped"
    QList<BenchUploadResultDTO> results;
    qint64 total = 0;
    qint64 successCount = 0;
    qint64 failedCount = 0;
    std::optional<QString> ownerHash;
    std::optional<QString> skippedReason;
    QList<QString> skippedFeatures;
    std::optional<QList<BenchFeatureFlagDTO>> featureFlags;
    VORN_RECORD(BenchUploadStateDTO, phase, results, total, successCount, failedCount, ownerHash, skippedReason,
                skippedFeatures, featureFlags)
};
