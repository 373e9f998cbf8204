#include "AskAI/VoiceStack/VoiceProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCaptureRate = 48000;
constexpr int kRenderRate = 24000;

// A voice-like reply: partials across the speech band under a syllable
// envelope, with a pause every 2.5 s; about -15 dBFS while it speaks.
double reply(double seconds)
{
    if (seconds < 0 || std::fmod(seconds, 2.5) > 2.1)
        return 0;
    static const double partials[][2] = {{190, 0.9}, {380, 1.0}, {570, 0.8}, {760, 0.7}, {1020, 0.5},
                                         {1370, 0.4}, {1900, 0.3}, {2450, 0.25}, {3100, 0.2}, {3650, 0.15}};
    double value = 0;
    for (const auto& partial : partials)
        value += partial[1] * std::sin(2 * M_PI * partial[0] * seconds + partial[0]);
    const double syllable = std::max(0.0, std::sin(2 * M_PI * 3.3 * seconds));
    return 0.06 * std::sqrt(syllable) * value;
}

double levelOf(const float* samples, std::size_t count)
{
    double energy = 0;
    for (std::size_t i = 0; i < count; ++i)
        energy += double(samples[i]) * samples[i];
    return 10 * std::log10(energy / double(std::max<std::size_t>(count, 1)) + 1e-12);
}

// A reply heard back over a plain loop (the microphone hears it 40 ms after
// its reference, the canceller is told 20, as the audio engine does), the
// microphone delivering blocks of these sizes in turn; the reference goes in
// with each delivery, as much as the microphone delivered. The loudest 20 ms
// of the cleaned microphone once the canceller has heard the loop for three
// seconds, in dB.
double loudestEchoLeft(const std::vector<int>& deliveries)
{
    const std::unique_ptr<VoiceProcessor> processor = VoiceProcessor::create(kCaptureRate, kRenderRate);
    if (!processor)
        return 0;
    processor->setDelayMs(20);
    std::vector<float> far;
    std::vector<float> microphone;
    std::vector<float> cleaned;
    long long captured = 0;
    std::size_t next = 0;
    while (captured < 14 * kCaptureRate) {
        const int frames = deliveries[next++ % deliveries.size()];
        far.resize(std::size_t(frames / 2));
        for (int i = 0; i < frames / 2; ++i)
            far[std::size_t(i)] = float(reply(double(captured / 2 + i) / kRenderRate));
        microphone.resize(std::size_t(frames));
        for (int i = 0; i < frames; ++i)
            microphone[std::size_t(i)] = float(reply(double(captured + i) / kCaptureRate - 0.040));
        processor->analyzeRender(far.data(), int(far.size()));
        processor->processCapture(microphone.data(), frames, cleaned);
        captured += frames;
    }
    const std::size_t frame = kCaptureRate / 50;
    double loudest = -200;
    for (std::size_t at = 3 * kCaptureRate; at + frame <= cleaned.size(); at += frame)
        loudest = std::max(loudest, levelOf(cleaned.data() + at, frame));
    return loudest;
}

// Deliveries of a sound server whose pace changes: 20 ms at a time, then 10
// and 30 in turn, then 30, 10 and 10.
std::vector<int> changingDeliveries()
{
    std::vector<int> deliveries;
    for (int round = 0; round < 6; ++round) {
        deliveries.insert(deliveries.end(), 60, 960);
        for (int i = 0; i < 40; ++i)
            deliveries.insert(deliveries.end(), {480, 1440});
        for (int i = 0; i < 50; ++i)
            deliveries.insert(deliveries.end(), {1440, 480, 480});
    }
    return deliveries;
}

// The canceller keeps the echo of a loud reply far under the barge-in
// threshold (-45 dB) however the microphone's deliveries come: a sound server
// hands 10, 20 and 30 ms at a time, and with the reference fed a delivery at a
// time the canceller took the changing amount it held for the echo's delay
// moving, and let the echo through at -43 dB.
TEST(VoiceProcessor, TheEchoOfALoudReplyStaysDownHoweverTheMicrophoneDelivers)
{
    const struct {
        const char* name;
        std::vector<int> deliveries;
    } rows[] = {
        {"20 ms each", {960}},
        {"10, 20 and 30 ms", {960, 480, 480, 1440, 960, 480, 1440, 480, 960, 960, 1440, 480}},
        {"a changing pace", changingDeliveries()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(VoiceProcessor::create(kCaptureRate, kRenderRate)) << "no echo canceller";
        EXPECT_LT(loudestEchoLeft(row.deliveries), -60) << "dB, the loudest echo left";
    }
}

}
