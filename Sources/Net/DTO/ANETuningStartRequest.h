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

    // The user's six tuner overrides, as set on the settings page.
    struct Overrides {
        bool allowCpu = false;
        bool allowCpuGate = false;
        bool allowCpuDown = false;
        bool allowAneGdn = false;
        bool allowCpuGdn = false;
        bool allowCpuSharedResource = false;
    };
    // Keeps the CPU choices behind "Allow CPU offload", and GDN on the CPU
    // behind GDN on the ANE as well; always two repeats.
    static ANETuningStartRequest make(QString modelId, qint64 sequenceLength, const Overrides& overrides);

    VORN_RECORD(ANETuningStartRequest, modelId, sequenceLength, repeats, allowCpu, allowCpuGate, allowCpuDown,
                allowAneGdn, allowCpuGdn, allowCpuSharedResource)
};
