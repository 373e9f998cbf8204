#pragma once

#include "AskAI/SampleRateConverter.h"

#include <memory>

struct SpeexResamplerState_;

// The microphone's rate converter, with speexdsp's resampler at the quality
// it recommends for voice.
class SpeexSampleRateConverter final : public SampleRateConverter {
public:
    // Nothing when the resampler cannot be made for these rates.
    static std::unique_ptr<SampleRateConverter> create(double inputRate, int outputRate);
    ~SpeexSampleRateConverter() override;
    SpeexSampleRateConverter(const SpeexSampleRateConverter&) = delete;
    SpeexSampleRateConverter& operator=(const SpeexSampleRateConverter&) = delete;

    bool convert(const float* in, quint32& consumed, float* out, quint32& produced) override;

private:
    explicit SpeexSampleRateConverter(SpeexResamplerState_* resampler) : m_resampler(resampler) {}

    SpeexResamplerState_* m_resampler;
};
