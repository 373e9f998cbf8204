/*
 * Carries a new global template's names and settings to the server, without the source template
 * and flags of CreateProfileRequest.
 */
#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Body of creating a global template.
struct CreateTemplateRequest {
    QString name;
    QString displayName;
    std::optional<QString> description;
    // An empty map is still a value, distinct from no settings.
    std::optional<AnyCodable::Map> settings;
    VORN_RECORD(CreateTemplateRequest, name, displayName, description, settings)
};
