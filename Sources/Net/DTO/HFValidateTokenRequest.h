#pragma once

#include "Net/RecordFields.h"

#include <QString>

// Body of checking a hub access token.
struct HFValidateTokenRequest {
    QString hfToken;
    VORN_RECORD(HFValidateTokenRequest, hfToken)
};
