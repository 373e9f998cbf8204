/*
 * Describes the cache's location, block sizes and fill level. File and byte totals are plain
 * numbers that start at 0, while the paths and hot cache figures are optional.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QList>
#include <QString>

#include <optional>

struct RuntimeCacheDTO {
    std::optional<QString> basePath;
    std::optional<QString> ssdCacheDir;
    std::optional<bool> ssdCacheUnavailable;
    qint64 totalNumFiles = 0;
    qint64 totalSizeBytes = 0;
    /* No value and an empty list of sizes are distinct. */
    std::optional<QList<qint64>> effectiveBlockSizes;
    std::optional<qint64> hotCacheMaxBytes;
    std::optional<qint64> hotCacheSizeBytes;
    std::optional<qint64> hotCacheEntries;

    VORN_RECORD(RuntimeCacheDTO, basePath, ssdCacheDir, ssdCacheUnavailable, totalNumFiles, totalSizeBytes,
                effectiveBlockSizes, hotCacheMaxBytes, hotCacheSizeBytes, hotCacheEntries)
};
