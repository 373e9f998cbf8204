#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

// A model's identifier and its settings after a profile or template was applied.
struct ApplyProfileResponse {
    QString modelId;
    AnyCodable::Map settings;
    VORN_RECORD(ApplyProfileResponse, modelId, settings)
};
