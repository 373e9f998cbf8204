/*
 * Carries a key and its confirmation separately; this record does not compare them.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

struct SetupApiKeyRequest {
    QString apiKey;
    QString apiKeyConfirm;

    VORN_RECORD(SetupApiKeyRequest, apiKey, apiKeyConfirm)
};
