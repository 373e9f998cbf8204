/*
 * Ties a tuning run's identifier to its status and a total count.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

struct ANETuningStartResponse {
    QString tuningId;
    QString status;
    qint64 total = 0;
    VORN_RECORD(ANETuningStartResponse, tuningId, status, total)
};
