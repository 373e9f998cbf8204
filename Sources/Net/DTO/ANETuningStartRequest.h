#pragma once

#include "Net/RecordFields.h"

#include <QString>

// Body of starting an ANE split tuning run; all nine keys always travel.
struct ANETuningStartRequest {
    QString modelId;
    qint64 sequenceLength = 2048;
    qint64 repeats = 2;
    bool allowCpu = false;
    bool allowCpuGate = false;
    bool allowCpuDown = false;
    bool allowAneGdn = false;
    bool allowCpuGdn = false;
    bool allowCpuSharedResource = false;

    // The request as sent for the user's six tuner overrides held in this
    // one: the CPU choices only behind "Allow CPU offload", GDN on the CPU
    // only with GDN on the ANE as well; always two repeats.
    ANETuningStartRequest withOverrideDependencies() const;

    VORN_RECORD(ANETuningStartRequest, modelId, sequenceLength, repeats, allowCpu, allowCpuGate, allowCpuDown,
                allowAneGdn, allowCpuGdn, allowCpuSharedResource)
};
