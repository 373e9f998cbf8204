#pragma once

#include "Net/RecordFields.h"

#include <QString>

// The server's estimate of the peak memory of a quantization.
struct ZQMemoryEstimate {
    qint64 peakBytes = 0;
    QString peakFormatted;
    VORN_RECORD(ZQMemoryEstimate, peakBytes, peakFormatted)
};
