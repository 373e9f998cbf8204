/*
 * Plays a tone to the gate as the reply, then checks whether one microphone block comes out
 * unchanged or turned down. The far end has to be heard before apply(), since the gate judges the
 * microphone against the reply played so far. Both signals have the same sine shape, so the
 * decibel gap between their amplitudes is practically the gap between their levels as well.
 */
#include "AskAI/VoiceStack/ResidualEchoGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr int kFarRate = 24000;
constexpr int kMicRate = 48000;

std::vector<float> tone(int count, double amplitude)
{
    auto samples = std::vector<float>(std::size_t(count));
    for (int i = 0; i < count; ++i)
        samples[std::size_t(i)] = float(amplitude * std::sin(0.07 * i));
    return samples;
}

double amplitudeDb(double amplitude) { return 20 * std::log10(amplitude); }

// Lies past the learning time, so rows using it meet kEchoMarginDb, while the 500 ms rows meet the
// learning margin.
constexpr int kLearnt = ResidualEchoGate::kLearningMs + 200;
constexpr double kLearningMargin = ResidualEchoGate::kLearningMarginDb;

struct GateCase {
    const char* name;
    int heardMs;       // how much reply the canceller had heard
    double farDb;      // the reply sent to the speakers; none when below -200
    int farAgoMs;      // how long before the microphone block it ended
    double micDb;      // the cleaned microphone
    bool turnedDown;
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

class ResidualEchoGateCases : public ::testing::TestWithParam<GateCase> {};

TEST_P(ResidualEchoGateCases, TurnsDownOnlyWhatIsFarBelowTheReplyJustPlayed)
{
    const GateCase& c = GetParam();
    ResidualEchoGate gate;
    // The -300 row skips this block, so the gate has heard no reply and must leave even a -60 dB
    // microphone alone.
    if (c.farDb > -200) {
        const std::vector<float> far = tone(kFarRate * c.heardMs / 1000, std::pow(10.0, c.farDb / 20));
        gate.hearFarEnd(far.data(), int(far.size()), kFarRate);
        // The gate gets no clock here, so the time since the reply ended is fed to it as silent
        // samples.
        const std::vector<float> silence(std::size_t(kFarRate * c.farAgoMs / 1000), 0.0f);
        gate.hearFarEnd(silence.data(), int(silence.size()), kFarRate);
    }
    const double amplitude = std::pow(10.0, c.micDb / 20);
    // One block of 20 ms: 48000 / 50 = 960 samples.
    std::vector<float> mic = tone(kMicRate / 50, amplitude);
    // apply() works in place, so the comparison needs a copy of the input.
    const std::vector<float> before = mic;
    gate.apply(mic.data(), int(mic.size()), kMicRate);
    for (std::size_t i = 0; i < mic.size(); ++i)
        ASSERT_FLOAT_EQ(mic[i], c.turnedDown ? before[i] * float(ResidualEchoGate::kAttenuation) : before[i])
            << "sample " << i << " at " << amplitudeDb(amplitude) << " dB";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ResidualEchoGateCases,
    ::testing::Values(GateCase{"echoFarBelowTheReply", kLearnt, -15, 0, -45, true},
                      GateCase{"aUserWithinAFewDecibelsOfTheReply", kLearnt, -15, 0, -21, false},
                      GateCase{"aUserLouderThanTheReply", kLearnt, -15, 0, -10, false},
                      GateCase{"justOverTheMargin", kLearnt, -15, 0, -15 - ResidualEchoGate::kEchoMarginDb + 2, false},
                      GateCase{"justUnderTheMargin", kLearnt, -15, 0, -15 - ResidualEchoGate::kEchoMarginDb - 2, true},
                      GateCase{"whileLearningJustUnderItsMargin", 500, -15, 0, -15 - kLearningMargin - 2, true},
                      GateCase{"whileLearningAUserNearTheReply", 500, -15, 0, -15 - kLearningMargin + 3, false},
                      GateCase{"noReplyPlayed", 0, -300, 0, -60, false},
                      GateCase{"aReplyThatEndedLongerAgoThanTheEchoTakes", kLearnt, -15,
                               ResidualEchoGate::kRememberMs + 20, -60, false}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

}
