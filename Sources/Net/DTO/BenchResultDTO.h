#pragma once

#include "Net/DTO/BenchSystemMetricsDTO.h"

#include <QString>

#include <optional>

// One trial of a throughput run: "single" rows for one request at a time,
// "batch" rows for continuous batching.
struct BenchResultDTO {
    QString testType;
    std::optional<qint64> pp;
    std::optional<qint64> tg;
    std::optional<double> ttftMs;
    std::optional<double> tpotMs;
    std::optional<double> processingTps;
    std::optional<double> genTps;
    std::optional<double> e2eLatencyS;
    std::optional<double> totalThroughput;
    std::optional<qint64> peakMemoryBytes;
    std::optional<qint64> batchSize;
    std::optional<double> tgTps;
    std::optional<double> ppTps;
    std::optional<double> avgTtftMs;
    std::optional<BenchSystemMetricsDTO> systemMetrics;
    VORN_RECORD(BenchResultDTO, testType, pp, tg, ttftMs, tpotMs, processingTps, genTps, e2eLatencyS,
                totalThroughput, peakMemoryBytes, batchSize, tgTps, ppTps, avgTtftMs, systemMetrics)
};
