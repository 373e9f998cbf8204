/*
 * Reports whether the Brumo engine is available, where it was found and which models it has.
 */
#pragma once

#include "Net/DTO/GlobalSettingsBrumoModel.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

#include <optional>

struct GlobalSettingsBrumoStatus {
    using BrumoModel = GlobalSettingsBrumoModel;

    bool available = false;
    std::optional<QString> path;
    std::optional<bool> autoDetected;
    std::optional<QString> version;
    std::optional<QString> label;
    std::optional<QString> reason;
    /* No list means the server gave none; an empty list means it reported zero models. */
    std::optional<QList<GlobalSettingsBrumoModel>> models;

    VORN_RECORD(GlobalSettingsBrumoStatus, available, path, autoDetected, version, label, reason, models)
};
