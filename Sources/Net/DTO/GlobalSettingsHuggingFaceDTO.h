/*
 * Holds the Hugging Face section: a required endpoint and an optional cache switch.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsHuggingFaceDTO {
    QString endpoint;
    std::optional<bool> hfCacheEnabled;

    VORN_RECORD(GlobalSettingsHuggingFaceDTO, endpoint, hfCacheEnabled)
};
