#pragma once

#include "AskAI/SampleRateConverter.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// Turns microphone buffers of the input device's format into 20 ms frames of
// 16-bit mono audio at 24 kHz (480 samples, 960 bytes), each with its level
// in dBFS. Used only on the audio thread once installed; the samples that do
// not yet make a whole frame wait in the carry for the next buffer.
class MicrophoneTap {
public:
    static constexpr int kFrameRate = 24000;
    static constexpr int kFrameSamples = 480;
    static constexpr int kOutputMargin = 32;  // frames of room over the converted length

    using Deliver = std::function<void(const QByteArray& frame, double level)>;
    // A converter from the input's rate to 24 kHz; nothing when there is none for that rate.
    using MakeConverter = std::function<std::unique_ptr<SampleRateConverter>(double inputRate, int outputRate)>;

    // Nothing when the input format is unusable or the converter cannot be
    // made; `makeConverter` is asked only when the input is not at 24 kHz.
    static std::unique_ptr<MicrophoneTap> create(double inputRate, int channels, Deliver deliver,
                                                 const MakeConverter& makeConverter);
    ~MicrophoneTap();
    MicrophoneTap(const MicrophoneTap&) = delete;
    MicrophoneTap& operator=(const MicrophoneTap&) = delete;

    // One buffer of interleaved float samples; only the first channel is used.
    void process(const float* interleaved, int frames);

    std::size_t carried() const { return m_carry.size(); }

    // 20 x log10 of the root mean square of the samples scaled to -1...1, never below -120 dB.
    static double level(const qint16* samples, int count);
    static double level(const float* samples, int count);

private:
    MicrophoneTap(double inputRate, int channels, Deliver deliver, std::unique_ptr<SampleRateConverter> converter);
    void convert(int frames);

    double m_inputRate;
    int m_channels;
    Deliver m_deliver;
    std::unique_ptr<SampleRateConverter> m_converter;  // absent when the input already runs at 24 kHz
    std::vector<float> m_mono;
    std::vector<float> m_converted;
    std::vector<qint16> m_carry;
};
