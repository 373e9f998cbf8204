/*
 * Feeds made-up float samples to a microphone tap and checks the 16-bit, 24 kHz frames and decibel
 * levels that come out. A frame is 480 samples, or 960 bytes. Samples that do not fill one stay in
 * the tap as a carry for the next process() call, so the expected counts depend on feeding one tap
 * its buffers in order.
 */
#include "AskAI/MicrophoneTap.h"
#include "AskAI/VoiceStack/SpeexSampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct Delivered {
    // Both vectors grow in the same callback, so equal indexes belong to the same frame.
    std::vector<QByteArray> frames;
    std::vector<double> levels;
};

// The tap keeps a reference to the collector, which must outlive it; the tests declare the
// collector first. The result is null when the format is refused.
std::unique_ptr<MicrophoneTap> tapInto(Delivered& out, double rate, int channels)
{
    return MicrophoneTap::create(rate, channels, [&out](const QByteArray& frame, double level) {
        out.frames.push_back(frame);
        out.levels.push_back(level);
    }, &SpeexSampleRateConverter::create);
}

// Interleaved buffer: channel 0 a 440 Hz tone of the amplitude, other channels full-scale noise-like.
std::vector<float> toneBuffer(double rate, int frames, int channels, double amplitude, int& clock)
{
    std::vector<float> buffer(std::size_t(frames * channels));
    // The clock belongs to the caller and runs on from buffer to buffer. Restarting it at 0 would
    // put a jump into the tone at each border.
    for (int i = 0; i < frames; ++i, ++clock) {
        buffer[std::size_t(i * channels)] = float(amplitude * std::sin(2 * std::numbers::pi * 440 * clock / rate));
        for (int c = 1; c < channels; ++c)
            buffer[std::size_t(i * channels + c)] = (clock % 2) ? 0.9f : -0.9f;
    }
    return buffer;
}

TEST(MicrophoneTap, FramesA48kHzDeviceAsOneFrameAndACarryPerBuffer)
{
    Delivered out;
    auto tap = tapInto(out, 48000, 1);
    ASSERT_TRUE(tap);
    int clock = 0;
    for (int buffer = 1; buffer <= 15; ++buffer) {
        const auto samples = toneBuffer(48000, 1024, 1, 0.5, clock);
        tap->process(samples.data(), 1024);
        // 1024 frames at 48 kHz are 512 at 24 kHz: one frame and 32 carried samples each time,
        // until the fifteenth buffer's carry of 480 makes a second frame.
        EXPECT_EQ(out.frames.size(), std::size_t(buffer == 15 ? 16 : buffer)) << buffer;
        // After fourteen buffers 14 * 32 = 448 samples are carried; 448 + 512 = 960 is exactly two
        // frames, so nothing is left.
        EXPECT_EQ(tap->carried(), std::size_t(buffer == 15 ? 0 : 32 * buffer)) << buffer;
    }
    for (const QByteArray& frame : out.frames)
        EXPECT_EQ(frame.size(), 960);
}

TEST(MicrophoneTap, UsesOnlyTheFirstChannelForFramesAndLevels)
{
    struct Case {
        double rate;
        int channels;
    };
    for (const Case c : {Case {48000, 2}, Case {44100, 2}, Case {24000, 4}, Case {16000, 1}}) {
        SCOPED_TRACE(c.rate);
        Delivered out;
        auto tap = tapInto(out, c.rate, c.channels);
        ASSERT_TRUE(tap);
        int clock = 0;
        for (int i = 0; i < 40; ++i) {
            const auto samples = toneBuffer(c.rate, 1024, c.channels, 0.5, clock);
            tap->process(samples.data(), 1024);
        }
        // At 48 kHz, 40960 input frames become 20480 samples, or 42 whole frames. One frame of
        // tolerance leaves room for samples the converter holds back.
        const std::size_t expected = std::size_t(40 * 1024 * 24000 / c.rate / 480);
        // The level check below starts at the third frame, past the converter's start. A frame
        // holds 8.8 periods of the tone, not a whole number, so its level varies a little.
        EXPECT_NEAR(double(out.frames.size()), double(expected), 1);
        // A sine of amplitude 0.5 is 20 log10(0.5 / sqrt 2) = -9.03 dB; the other channels would be -0.9 dB.
        for (std::size_t i = 2; i < out.levels.size(); ++i)
            EXPECT_NEAR(out.levels[i], -9.03, 0.3) << i;
    }
}

TEST(MicrophoneTap, PassesA24kHzDeviceThroughSampleForSample)
{
    Delivered out;
    auto tap = tapInto(out, 24000, 1);
    std::vector<float> samples(960);
    // The samples are whole steps of 1/32768, which float holds exactly: index 0 must come out as
    // -480, 479 as -1 and 959 as 479.
    for (int i = 0; i < 960; ++i)
        samples[std::size_t(i)] = float(i - 480) / 32768.0f;
    tap->process(samples.data(), 960);
    ASSERT_EQ(out.frames.size(), 2u);
    const auto* first = reinterpret_cast<const qint16*>(out.frames[0].constData());
    EXPECT_EQ(first[0], -480);
    EXPECT_EQ(first[479], -1);
    EXPECT_EQ(reinterpret_cast<const qint16*>(out.frames[1].constData())[479], 479);
}

TEST(MicrophoneTap, RefusesAnUnusableFormat)
{
    Delivered out;
    // A rate or a channel count of zero gives no tap at all.
    EXPECT_FALSE(tapInto(out, 0, 1));
    EXPECT_FALSE(tapInto(out, 48000, 0));
}

TEST(MicrophoneTap, LevelsAreDecibelsOfTheRootMeanSquare)
{
    const std::vector<qint16> silence(480, 0);
    const std::vector<qint16> fullScale(480, -32768);
    std::vector<qint16> half(480);
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = (i % 2) ? 16384 : -16384;
    // The logarithm of zero has no finite value, so silence is reported as the floor of -120. Half
    // scale is 20 log10(0.5) = -6.02.
    EXPECT_DOUBLE_EQ(MicrophoneTap::level(silence.data(), 480), -120);
    EXPECT_NEAR(MicrophoneTap::level(fullScale.data(), 480), 0, 1e-9);
    EXPECT_NEAR(MicrophoneTap::level(half.data(), 480), -6.0206, 1e-3);
    // The cast picks the float overload. With a count of 0 the pointer must not be read, and the
    // floor is returned.
    EXPECT_DOUBLE_EQ(MicrophoneTap::level(static_cast<const float*>(nullptr), 0), -120);
}

}
