#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Body of changing a global template: only the fields being changed are set.
struct UpdateTemplateRequest {
    std::optional<QString> newName;
    std::optional<QString> displayName;
    std::optional<QString> description;
    std::optional<AnyCodable::Map> settings;
    VORN_RECORD(UpdateTemplateRequest, newName, displayName, description, settings)
};
