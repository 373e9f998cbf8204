#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Size and memory estimate of one quantization plan.
struct ZQEstimateResponse {
    double effectiveBpw = 0;
    qint64 outputSizeBytes = 0;
    QString outputSizeFormatted;
    std::optional<QString> memoryStreamingFormatted;
    VORN_RECORD(ZQEstimateResponse, effectiveBpw, outputSizeBytes, outputSizeFormatted, memoryStreamingFormatted)
};
