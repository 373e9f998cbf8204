/*
 * Describes the server's hardware with optional fields throughout, so a machine that is only
 * partly known can still be represented.
 */
#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// The machine that runs the server.
struct DeviceInfoDTO {
    std::optional<QString> chipName;
    std::optional<QString> chipVariant;
    std::optional<qint64> memoryGb;
    std::optional<qint64> gpuCores;
    std::optional<QString> ownerHash;
    VORN_RECORD(DeviceInfoDTO, chipName, chipVariant, memoryGb, gpuCores, ownerHash)
};
