/*
 * Names, by identifier, the benchmark that an apply request refers to.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct ApplyOptimalRequest {
    QString benchmarkId;

    VORN_RECORD(ApplyOptimalRequest, benchmarkId)
};
