/*
 * Combines token and request totals, average speeds and uptime with optional server details and
 * two nested records. The counters start at zero, so a default object reads as no traffic.
 */
#pragma once

#include "Net/DTO/ActiveModelsDTO.h"
#include "Net/DTO/RuntimeCacheDTO.h"
#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct StatsDTO {
    qint64 totalTokensServed = 0;
    qint64 totalCachedTokens = 0;
    double cacheEfficiency = 0;
    qint64 totalPromptTokens = 0;
    qint64 totalCompletionTokens = 0;
    qint64 totalRequests = 0;
    double avgPrefillTps = 0;
    double avgGenerationTps = 0;
    double uptimeSeconds = 0;
    std::optional<QString> host;
    std::optional<qint64> port;
    std::optional<bool> apiKeySet;
    std::optional<QString> cliPrefix;
    /* Unlike runtimeCache below, this record is a plain member, so it can be read without a
       presence check. */
    ActiveModelsDTO activeModels;
    std::optional<RuntimeCacheDTO> runtimeCache;

    VORN_RECORD(StatsDTO, totalTokensServed, totalCachedTokens, cacheEfficiency, totalPromptTokens,
                totalCompletionTokens, totalRequests, avgPrefillTps, avgGenerationTps, uptimeSeconds, host,
                port, apiKeySet, cliPrefix, activeModels, runtimeCache)
};
