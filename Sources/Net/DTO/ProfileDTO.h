#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One settings profile of a model, or one global or built-in template.
struct ProfileDTO {
    QString name;
    QString displayName;
    std::optional<QString> description;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> sourceTemplate;
    std::optional<bool> isBuiltin;
    std::optional<bool> exposeAsModel;
    std::optional<QString> modelId;
    std::optional<bool> hasEngineFields;
    std::optional<AnyCodable::Map> settings;

    const QString& id() const { return name; }

    // The template this profile was made from, while its settings are still
    // exactly that template's (an absent map counts as empty on either side).
    std::optional<ProfileDTO> matchingTemplate(const QList<ProfileDTO>& templates) const;

    VORN_RECORD(ProfileDTO, name, displayName, description, createdAt, updatedAt, sourceTemplate, isBuiltin,
                exposeAsModel, modelId, hasEngineFields, settings)
};
