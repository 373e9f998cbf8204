#pragma once

#include "Net/DTO/PresetEntry.h"

#include <QList>

// The preset bundle that ships with the system, with its version.
struct PresetBundleDTO {
    qint64 version = 0;
    QList<PresetEntry> presets;
    VORN_RECORD(PresetBundleDTO, version, presets)
};
