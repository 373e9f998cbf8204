#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Reply of cancelling a throughput or long-context run.
struct BenchCancelResponse {
    QString status;
    std::optional<QString> benchId;
    VORN_RECORD(BenchCancelResponse, status, benchId)
};
