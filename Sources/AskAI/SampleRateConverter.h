#pragma once

#include <QtGlobal>

// Converts mono float samples from one rate to another, keeping its filter's
// state from one call to the next. Used by one thread at a time.
class SampleRateConverter {
public:
    virtual ~SampleRateConverter() = default;

    // Takes at most `consumed` samples of `in` and writes at most `produced`
    // to `out`; both are set to what was used. False when nothing could be converted.
    virtual bool convert(const float* in, quint32& consumed, float* out, quint32& produced) = 0;
};
