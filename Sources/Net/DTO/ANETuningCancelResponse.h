/*
 * Pairs a status text with the identifier of the tuning run it concerns.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

struct ANETuningCancelResponse {
    QString status;
    QString tuningId;
    VORN_RECORD(ANETuningCancelResponse, status, tuningId)
};
