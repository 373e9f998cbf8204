#pragma once

#include "Net/DTO/ZQMemoryEstimate.h"

#include <QString>

#include <optional>

// One local model as a source or sensitivity model of a quantization.
struct ZQModelInfo {
    QString path;
    QString name;
    std::optional<QString> sourceRepoId;
    qint64 size = 0;
    QString sizeFormatted;
    QString modelType;
    bool isQuantized = false;
    bool isVlm = false;
    bool hasMtpHeads = false;
    std::optional<bool> zqhSupported;
    std::optional<double> zqhMaxLevel; // Zqh only for levels strictly below it
    std::optional<qint64> numLayers;
    std::optional<qint64> numExperts;
    std::optional<ZQMemoryEstimate> memoryStreaming;

    const QString& id() const { return path; }
    // Whether the rotated-code form Zqh can be built at this Zq level.
    bool allowsZqh(double zqLevel) const
    {
        return zqhSupported.value_or(false) && (!zqhMaxLevel || *zqhMaxLevel > zqLevel);
    }

    VORN_RECORD(ZQModelInfo, path, name, sourceRepoId, size, sizeFormatted, modelType, isQuantized, isVlm,
                hasMtpHeads, zqhSupported, zqhMaxLevel, numLayers, numExperts, memoryStreaming)
};
