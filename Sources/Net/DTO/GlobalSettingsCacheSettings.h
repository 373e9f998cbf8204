/*
 * Holds the cache section of the global settings, covering the hot cache and the SSD cache.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsCacheSettings {
    bool enabled = false;
    std::optional<QString> ssdCacheDir;
    /* Reported state only: GlobalSettingsPatch has no field for it. */
    std::optional<bool> ssdCacheUnavailable;
    /* Sizes are kept as text, not as byte counts. */
    std::optional<QString> ssdCacheMaxSize;
    std::optional<bool> hotCacheOnly;
    std::optional<QString> hotCacheMaxSize;
    std::optional<qint64> initialCacheBlocks;

    VORN_RECORD(GlobalSettingsCacheSettings, enabled, ssdCacheDir, ssdCacheUnavailable, ssdCacheMaxSize,
                hotCacheOnly, hotCacheMaxSize, initialCacheBlocks)
};
