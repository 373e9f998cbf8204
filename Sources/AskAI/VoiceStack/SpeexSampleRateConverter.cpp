/*
 * Wraps one mono speexdsp resampler, whose filter memory carries over from call to call, so
 * consecutive blocks of a single stream join without a seam.
 */
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"

#include <speex/speex_resampler.h>

#include <cmath>

namespace {

constexpr int kQuality = 5;  // speexdsp's recommended balance for voice

}

std::unique_ptr<SampleRateConverter> SpeexSampleRateConverter::create(double inputRate, int outputRate)
{
    // Written as a negation so that NaN is refused too.
    if (!(inputRate > 0) || outputRate <= 0)
        return nullptr;
    int error = 0;
    SpeexResamplerState* resampler =
        speex_resampler_init(1, spx_uint32_t(std::lround(inputRate)), spx_uint32_t(outputRate), kQuality, &error);
    if (!resampler)
        return nullptr;
    return std::unique_ptr<SampleRateConverter>(new SpeexSampleRateConverter(resampler));
}

SpeexSampleRateConverter::~SpeexSampleRateConverter()
{
    speex_resampler_destroy(m_resampler);
}

// On entry the counts hold the input offered and the room for output; on return, what was really
// used and written. Input not consumed has to be offered again.
bool SpeexSampleRateConverter::convert(const float* in, quint32& consumed, float* out, quint32& produced)
{
    spx_uint32_t taken = consumed;
    spx_uint32_t made = produced;
    const bool converted = speex_resampler_process_float(m_resampler, 0, in, &taken, out, &made) == RESAMPLER_ERR_SUCCESS;
    consumed = taken;
    produced = made;
    return converted;
}
