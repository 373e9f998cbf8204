#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One ready-made settings profile of the preset bundle. The same keys serve
// the refresh reply, the cache file and the shipped fixture.
struct PresetEntry {
    QString name;
    QString displayName;
    std::optional<QString> description;
    AnyCodable::Map settings;

    const QString& id() const { return name; }

    VORN_RECORD(PresetEntry, name, displayName, description, settings)
};
