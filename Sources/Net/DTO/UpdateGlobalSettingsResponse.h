/*
 * Reports whether a settings update succeeded, with an optional message and an optional list of
 * runtime-applied names.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct UpdateGlobalSettingsResponse {
    bool success = false;
    std::optional<QString> message;
    std::optional<QStringList> runtimeApplied;

    VORN_RECORD(UpdateGlobalSettingsResponse, success, message, runtimeApplied)
};
