/*
 * Hands back the identifier, status text and target of a newly started long-context run.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

struct ContextBenchStartResponse {
    QString benchId;
    QString status;
    qint64 targetTokens = 0;
    VORN_RECORD(ContextBenchStartResponse, benchId, status, targetTokens)
};
