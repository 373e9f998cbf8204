/*
 * Describes one model by identifier, with size, state flags and request counts that may each be
 * absent; an absent flag or count is not the same as false or zero.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct ActiveModelDTO {
    QString id;
    std::optional<qint64> estimatedSize;
    std::optional<QString> estimatedSizeFormatted;
    std::optional<bool> pinned;
    std::optional<bool> isLoading;
    std::optional<qint64> activeRequests;
    std::optional<qint64> waitingRequests;

    VORN_RECORD(ActiveModelDTO, id, estimatedSize, estimatedSizeFormatted, pinned, isLoading, activeRequests,
                waitingRequests)
};
