#include "AskAI/MicrophoneTap.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kResamplerQuality = 5;  // speexdsp's recommended balance for voice
constexpr double kLowestRms = 0.000001;

template<typename T>
double levelOf(const T* samples, int count, double scale)
{
    if (count <= 0)
        return 20 * std::log10(kLowestRms);
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const double s = double(samples[i]) / scale;
        sum += s * s;
    }
    return 20 * std::log10(std::max(std::sqrt(sum / count), kLowestRms));
}

}

std::unique_ptr<MicrophoneTap> MicrophoneTap::create(double inputRate, int channels, Deliver deliver)
{
    if (!(inputRate > 0) || channels <= 0)
        return nullptr;
    SpeexResamplerState* resampler = nullptr;
    if (inputRate != kFrameRate) {
        int error = 0;
        resampler = speex_resampler_init(1, spx_uint32_t(std::lround(inputRate)), kFrameRate, kResamplerQuality, &error);
        if (!resampler)
            return nullptr;
    }
    return std::unique_ptr<MicrophoneTap>(new MicrophoneTap(inputRate, channels, std::move(deliver), resampler));
}

MicrophoneTap::MicrophoneTap(double inputRate, int channels, Deliver deliver, SpeexResamplerState_* resampler)
    : m_inputRate(inputRate)
    , m_channels(channels)
    , m_deliver(std::move(deliver))
    , m_resampler(resampler)
{
}

MicrophoneTap::~MicrophoneTap()
{
    if (m_resampler)
        speex_resampler_destroy(m_resampler);
}

void MicrophoneTap::process(const float* interleaved, int frames)
{
    if (frames <= 0)
        return;
    m_mono.resize(std::size_t(frames));
    for (int i = 0; i < frames; ++i)
        m_mono[std::size_t(i)] = interleaved[std::size_t(i) * std::size_t(m_channels)];
    convert(frames);
    std::size_t offset = 0;
    while (m_carry.size() - offset >= std::size_t(kFrameSamples)) {
        const qint16* frame = m_carry.data() + offset;
        m_deliver(QByteArray(reinterpret_cast<const char*>(frame), kFrameSamples * int(sizeof(qint16))),
                  level(frame, kFrameSamples));
        offset += kFrameSamples;
    }
    m_carry.erase(m_carry.begin(), m_carry.begin() + std::ptrdiff_t(offset));
}

void MicrophoneTap::convert(int frames)
{
    const std::size_t capacity = std::size_t(std::floor(frames * kFrameRate / m_inputRate)) + kOutputMargin;
    m_converted.resize(capacity);
    spx_uint32_t produced = spx_uint32_t(frames);
    if (m_resampler) {
        spx_uint32_t consumed = spx_uint32_t(frames);
        produced = spx_uint32_t(capacity);
        if (speex_resampler_process_float(m_resampler, 0, m_mono.data(), &consumed, m_converted.data(), &produced)
            != RESAMPLER_ERR_SUCCESS)
            return;  // the buffer is dropped; the next one continues from the carry
    } else {
        std::copy(m_mono.begin(), m_mono.end(), m_converted.begin());
    }
    for (spx_uint32_t i = 0; i < produced; ++i)
        m_carry.push_back(qint16(std::clamp(std::lround(m_converted[i] * 32768.0f), -32768L, 32767L)));
}

double MicrophoneTap::level(const qint16* samples, int count)
{
    return levelOf(samples, count, 32768.0);
}

double MicrophoneTap::level(const float* samples, int count)
{
    return levelOf(samples, count, 1.0);
}
