#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Body of creating a model profile; the two flags are always sent.
struct CreateProfileRequest {
    QString name;
    QString displayName;
    std::optional<QString> description;
    std::optional<QString> sourceTemplate;
    std::optional<AnyCodable::Map> settings;
    bool alsoSaveAsTemplate = false;
    bool exposeAsModel = false;
    VORN_RECORD(CreateProfileRequest, name, displayName, description, sourceTemplate, settings,
                alsoSaveAsTemplate, exposeAsModel)
};
