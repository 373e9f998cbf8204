/*
 * Sums requests and tokens, for one model when modelId is set.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct UsageTotalsDTO {
    std::optional<QString> modelId;
    qint64 requests = 0;
    qint64 totalTokens = 0;
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 cachedTokens = 0;
    /* Optional, so no measured speed can be told from a speed of 0, unlike cacheEfficiency. */
    std::optional<double> generationTps;
    double cacheEfficiency = 0;

    VORN_RECORD(UsageTotalsDTO, modelId, requests, totalTokens, promptTokens, completionTokens, cachedTokens,
                generationTps, cacheEfficiency)
};
