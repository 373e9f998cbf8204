#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// One file of a model card, as the server classifies it. Each flag counts
// only when it is true (absent, null and false mean the same).
struct ModelCardFile {
    QString name;
    qint64 size = 0;
    std::optional<QString> sizeFormatted;
    std::optional<QString> kind;
    std::optional<QString> group;  // files of one group are chosen together
    std::optional<QString> mmproj; // the vision projector file that comes with this one
    std::optional<bool> required;
    std::optional<bool> preselected;
    std::optional<bool> local;
    std::optional<bool> outdated;

    const QString& id() const { return name; }
    bool isRequired() const { return required.value_or(false); }
    bool isPreselected() const { return preselected.value_or(false); }
    bool isLocal() const { return local.value_or(false); }
    bool isOutdated() const { return outdated.value_or(false); }

    VORN_RECORD(ModelCardFile, name, size, sizeFormatted, kind, group, mmproj, required, preselected, local,
                outdated)
};
