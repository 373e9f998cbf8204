/*
 * Holds a recommended split as a plain record, with the speed figures that go with it. Most
 * settings are optional, so a value that was not given stays distinct from zero or false.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// The split the tuner recommends. `backend` "k2" is the K2 path; anything
// else (or none) the Qwen ANE prefill path.
struct ANETuningRecommendationDTO {
    std::optional<QString> backend;
    std::optional<double> sharedFraction;
    bool enabled = false;
    std::optional<double> mlpFraction;
    bool gdnEnabled = false;
    std::optional<double> gdnFraction;
    std::optional<bool> cpuEnabled;
    std::optional<double> cpuFraction;
    std::optional<double> cpuDownFraction;
    std::optional<double> cpuGdnFraction;
    std::optional<bool> fusedDown;
    std::optional<qint64> cpuThreads;
    std::optional<bool> cpuSharedResource;
    std::optional<double> processingTps;
    std::optional<double> speedupPercent;
    // A plain number, so a record in which it was never set reads 0 rather than empty.
    qint64 sequenceLength = 0;
    std::optional<qint64> tailPaddingMinTokens;

    // An empty optional never equals a text, so a missing backend is not K2. The match is
    // case-sensitive: "K2" does not count either.
    bool isK2() const { return backend == QLatin1String("k2"); }

    VORN_RECORD(ANETuningRecommendationDTO, backend, sharedFraction, enabled, mlpFraction, gdnEnabled, gdnFraction,
                cpuEnabled, cpuFraction, cpuDownFraction, cpuGdnFraction, fusedDown, cpuThreads, cpuSharedResource,
                processingTps, speedupPercent, sequenceLength, tailPaddingMinTokens)
};
