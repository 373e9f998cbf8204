/*
 * Collects the options of a throughput run, with defaults for everything but the model, the two
 * size lists and the outside endpoint.
 */
#pragma once

#include "Net/DTO/BenchExternalEndpoint.h"
#include "Net/DTO/BenchmarkContextProfile.h"
#include "Net/DTO/BenchmarkWarmupMode.h"

#include <QList>
#include <QString>

#include <optional>

// Body of starting a throughput run; `external` only for an outside endpoint.
struct BenchStartRequest {
    QString modelId;
    BenchmarkContextProfile contextProfile = BenchmarkContextProfile::codePython;
    BenchmarkWarmupMode warmupMode = BenchmarkWarmupMode::quick;
    bool alignPromptToAne = false;
    // This list and batchSizes start empty, so the caller has to choose the values; nothing is
    // filled in here.
    QList<qint64> promptLengths;
    qint64 generationLength = 128;
    QList<qint64> batchSizes;
    bool forceLmEngine = false;
    std::optional<BenchExternalEndpoint> external;
    VORN_RECORD(BenchStartRequest, modelId, contextProfile, warmupMode, alignPromptToAne, promptLengths,
                generationLength, batchSizes, forceLmEngine, external)
};
