/*
 * Carries the outcome of clearing the hot cache; an absent count stays distinct from zero.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct ClearHotCacheResponse {
    std::optional<QString> status;
    std::optional<qint64> totalCleared;

    VORN_RECORD(ClearHotCacheResponse, status, totalCleared)
};
