/*
 * Carries one API key as text, empty until it is set.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct RevealApiKeyResponse {
    QString apiKey;

    VORN_RECORD(RevealApiKeyResponse, apiKey)
};
