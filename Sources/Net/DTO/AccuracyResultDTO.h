/*
 * Holds one benchmark's score for one model, with the counts behind it and any upload outcome. The
 * id joins benchmark and model, so two results for the same pair share it.
 */
#pragma once

#include "Net/DTO/AccuracyUploadDTO.h"

#include <QMap>
#include <QString>

// One accumulated accuracy result; scores are fractions from 0 to 1.
struct AccuracyResultDTO {
    QString benchmark;
    QString modelId;
    double accuracy = 0;
    qint64 correct = 0;
    qint64 total = 0;
    double timeS = 0;
    bool thinkingUsed = false;
    std::optional<QMap<QString, double>> categoryScores;
    std::optional<AccuracyUploadDTO> upload;

    // "benchmark::modelId"
    QString id() const { return benchmark + QStringLiteral("::") + modelId; }

    VORN_RECORD(AccuracyResultDTO, benchmark, modelId, accuracy, correct, total, timeS, thinkingUsed, categoryScores,
                upload)
};
