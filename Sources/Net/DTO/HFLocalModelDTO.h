#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One model in the model folders, with the hub repository it came from.
struct HFLocalModelDTO {
    QString name;
    std::optional<QString> repoId;
    std::optional<QString> sourceType; // "local" for the model folder
    VORN_RECORD(HFLocalModelDTO, name, repoId, sourceType)
};
