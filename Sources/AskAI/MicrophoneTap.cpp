/*
 * Cuts device buffers of any length into equal frames. process() copies the first channel into a
 * mono buffer, convert() resamples or copies that and appends it as 16-bit samples to the carry,
 * and process() then delivers each whole frame the carry holds. The working buffers are members
 * reused from call to call, so calls must not overlap.
 */
#include "AskAI/MicrophoneTap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLowestRms = 0.000001;

template<typename T>
double levelOf(const T* samples, int count, double scale)
{
    // No samples give the same floor as silence, 20 x log10(0.000001) = -120, and the division by
    // zero below is avoided.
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

std::unique_ptr<MicrophoneTap> MicrophoneTap::create(double inputRate, int channels, Deliver deliver,
                                                     const MakeConverter& makeConverter)
{
    // Written as a negation so that a NaN rate is refused too.
    if (!(inputRate > 0) || channels <= 0)
        return nullptr;
    std::unique_ptr<SampleRateConverter> converter;
    if (inputRate != kFrameRate) {
        converter = makeConverter ? makeConverter(inputRate, kFrameRate) : nullptr;
        if (!converter)
            return nullptr;
    }
    return std::unique_ptr<MicrophoneTap>(new MicrophoneTap(inputRate, channels, std::move(deliver), std::move(converter)));
}

MicrophoneTap::MicrophoneTap(double inputRate, int channels, Deliver deliver, std::unique_ptr<SampleRateConverter> converter)
    : m_inputRate(inputRate)
    , m_channels(channels)
    , m_deliver(std::move(deliver))
    , m_converter(std::move(converter))
{
}

MicrophoneTap::~MicrophoneTap() = default;

void MicrophoneTap::process(const float* interleaved, int frames)
{
    if (frames <= 0)
        return;
    m_mono.resize(std::size_t(frames));
    for (int i = 0; i < frames; ++i)
        m_mono[std::size_t(i)] = interleaved[std::size_t(i) * std::size_t(m_channels)];
    convert(frames);
    std::size_t offset = 0;
    // With 1000 samples in the carry two frames go out and 40 samples stay for the next buffer.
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
    // 441 frames at 44100 Hz make 240 samples, so there is room for 272. At 24 kHz the room is the
    // frame count plus the margin, so the plain copy fits.
    const std::size_t capacity = std::size_t(std::floor(frames * kFrameRate / m_inputRate)) + kOutputMargin;
    m_converted.resize(capacity);
    quint32 produced = quint32(frames);
    if (m_converter) {
        quint32 consumed = quint32(frames);
        // Goes in as the room available and is read afterwards as the number of samples written.
        produced = quint32(capacity);
        if (!m_converter->convert(m_mono.data(), consumed, m_converted.data(), produced))
            return;  // the buffer is dropped; the next one continues from the carry
    } else {
        std::copy(m_mono.begin(), m_mono.end(), m_converted.begin());
    }
    // A sample of 1.0 scales to 32768, one more than 16 bits hold, and is clamped to 32767; -1.0
    // fits exactly.
    for (quint32 i = 0; i < produced; ++i)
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
