/*
 * Carries the outcome of clearing the SSD cache; here the count is a plain number.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct ClearSsdCacheResponse {
    std::optional<QString> status;
    qint64 totalDeleted = 0;

    VORN_RECORD(ClearSsdCacheResponse, status, totalDeleted)
};
