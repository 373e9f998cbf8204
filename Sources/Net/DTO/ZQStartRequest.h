#pragma once

#include "Net/DTO/ZQModelInfo.h"
#include "Net/RecordFields.h"

#include <QString>

// Body of starting a quantization: all thirteen keys always travel, a text
// with nothing to say as the empty string.
struct ZQStartRequest {
    QString modelPath;
    double zqLevel = 4;
    qint64 groupSize = 64;
    QString sensitivityModelPath;
    bool textOnly = false;
    QString dtype = QStringLiteral("bfloat16");
    bool preserveMtp = false;
    bool preserveNgramTable = false;
    bool enhanced = false;
    bool hadamard = false;
    QString imatrixCachePath;
    bool imatrixReuseCache = true;
    bool imatrixStrict = false;

    // The user's choices cut to what the source model allows: MTP heads only
    // when it has them, n-gram tables only for "deepseek_v41", Zqh only for a
    // Zqe build that the model supports at this level; the cache path trimmed.
    ZQStartRequest limitedTo(const ZQModelInfo& source) const;
    VORN_RECORD(ZQStartRequest, modelPath, zqLevel, groupSize, sensitivityModelPath, textOnly, dtype, preserveMtp,
                preserveNgramTable, enhanced, hadamard, imatrixCachePath, imatrixReuseCache, imatrixStrict)
};
