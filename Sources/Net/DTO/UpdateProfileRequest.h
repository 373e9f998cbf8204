#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Body of changing a model profile: only the fields being changed are set;
// alsoSaveAsTemplate always travels.
struct UpdateProfileRequest {
    std::optional<QString> newName;
    std::optional<QString> displayName;
    std::optional<QString> description;
    std::optional<AnyCodable::Map> settings;
    std::optional<QString> sourceTemplate;
    bool alsoSaveAsTemplate = false;
    std::optional<bool> exposeAsModel;
    VORN_RECORD(UpdateProfileRequest, newName, displayName, description, settings, sourceTemplate,
                alsoSaveAsTemplate, exposeAsModel)
};
