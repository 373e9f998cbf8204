/*
 * Holds the model section, with both a list of folders and a single folder; GlobalSettingsPatch
 * can change only the list.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct GlobalSettingsModelSettings {
    std::optional<QStringList> modelDirs;
    std::optional<QString> modelDir;
    std::optional<bool> modelFallback;

    VORN_RECORD(GlobalSettingsModelSettings, modelDirs, modelDir, modelFallback)
};
