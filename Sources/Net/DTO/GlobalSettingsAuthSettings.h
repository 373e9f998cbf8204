/*
 * Holds the authentication section of the global settings.
 */
#pragma once

#include "Net/DTO/SubKeyDTO.h"
#include "Net/RecordCoder.h"

#include <QList>

#include <optional>

struct GlobalSettingsAuthSettings {
    /* Only tells whether a key is set; the key text itself travels the other way, in
       GlobalSettingsPatch::apiKey. */
    bool apiKeySet = false;
    std::optional<bool> skipApiKeyVerification;
    std::optional<bool> allowUnauthenticatedInference;
    std::optional<QList<SubKeyDTO>> subKeys;

    VORN_RECORD(GlobalSettingsAuthSettings, apiKeySet, skipApiKeyVerification, allowUnauthenticatedInference,
                subKeys)
};
