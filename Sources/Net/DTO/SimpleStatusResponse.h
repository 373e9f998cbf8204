/*
 * A general reply with status, message and success all optional, so it may hold nothing.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct SimpleStatusResponse {
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<bool> success;

    VORN_RECORD(SimpleStatusResponse, status, message, success)
};
