#pragma once

#include "Net/RecordFields.h"

#include <QString>

// Body of starting a long-context run: the model and the largest context to try.
struct ContextBenchStartRequest {
    QString modelId;
    qint64 targetTokens = 0;
    VORN_RECORD(ContextBenchStartRequest, modelId, targetTokens)
};
