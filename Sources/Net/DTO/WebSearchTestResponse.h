/*
 * Returns a flag with optional results and an optional error. The record does not tie them
 * together, so check each before use.
 */
#pragma once

#include "Net/DTO/WebSearchTestFailure.h"
#include "Net/DTO/WebSearchTestResult.h"
#include "Net/RecordCoder.h"

#include <QList>

#include <optional>

struct WebSearchTestResponse {
    using Result = WebSearchTestResult;
    using Failure = WebSearchTestFailure;

    bool ok = false;
    std::optional<QList<WebSearchTestResult>> results;
    std::optional<WebSearchTestFailure> error;

    VORN_RECORD(WebSearchTestResponse, ok, results, error)
};
