/*
 * Gathers the outcome of applying settings: benchmark reference, speeds, reload flags, and the
 * applied, skipped and resulting settings. Every field is optional, even success, so an empty
 * result is valid and an unset flag must not be read as false.
 */
#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/ModelSettingsDTO.h"
#include "Net/DTO/SkippedFeatureDTO.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct SettingsApplyResultDTO {
    std::optional<bool> success;
    std::optional<QString> benchmarkId;
    std::optional<QString> benchmarkUrl;
    std::optional<double> ppTps;
    std::optional<double> tgTps;
    std::optional<QString> quantization;
    std::optional<QString> vornVersion;
    std::optional<bool> requiresReload;
    std::optional<bool> autoUnloaded;
    std::optional<bool> autoReloaded;
    std::optional<bool> changed;
    /* Values have mixed types, so each one stays an AnyCodable under its key. */
    std::optional<QMap<QString, AnyCodable>> applied;
    std::optional<QList<SkippedFeatureDTO>> skipped;
    std::optional<ModelSettingsDTO> settings;

    VORN_RECORD(SettingsApplyResultDTO, success, benchmarkId, benchmarkUrl, ppTps, tgTps, quantization,
                vornVersion, requiresReload, autoUnloaded, autoReloaded, changed, applied, skipped, settings)
};
