#pragma once

#include "Net/RecordFields.h"

#include <QString>

// An outside OpenAI-compatible endpoint to benchmark instead of a local model.
struct BenchExternalEndpoint {
    QString baseUrl;
    QString apiKey; // may be empty
    QString model;
    VORN_RECORD(BenchExternalEndpoint, baseUrl, apiKey, model)
};
