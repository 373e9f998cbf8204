/*
 * Reports the machine's memory figures and the previews of the memory guard; GlobalSettingsPatch
 * changes none of it.
 */
#pragma once

#include "Net/DTO/GlobalSettingsMemoryGuardTierPreview.h"
#include "Net/RecordCoder.h"

#include <QMap>
#include <QString>

#include <optional>

struct GlobalSettingsSystemInfo {
    /* The total comes as a byte count and as text; either may be missing, so do not assume both. */
    std::optional<qint64> totalMemoryBytes;
    std::optional<QString> totalMemory;
    std::optional<qint64> vornPhysFootprintBytes;
    std::optional<qint64> freeMemoryBytes;
    std::optional<qint64> inactiveMemoryBytes;
    std::optional<qint64> activeMemoryBytes;
    std::optional<qint64> iogpuWiredLimitBytes;
    std::optional<qint64> vornWiredLimitRequestBytes;
    /* Maps a text key to a preview; look a key up before using it, as neither the map nor a given
       key is guaranteed. */
    std::optional<QMap<QString, GlobalSettingsMemoryGuardTierPreview>> memoryGuardPreview;

    VORN_RECORD(GlobalSettingsSystemInfo, totalMemoryBytes, totalMemory, vornPhysFootprintBytes,
                freeMemoryBytes, inactiveMemoryBytes, activeMemoryBytes, iogpuWiredLimitBytes,
                vornWiredLimitRequestBytes, memoryGuardPreview)
};
