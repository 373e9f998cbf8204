#pragma once

#include <array>

// What the echo canceller leaves of the reply, held down: while the reply is
// played, a block of the cleaned microphone much quieter than the reply sent
// to the speakers just before can only be echo, and is turned down, so a
// reply at full loudness never sounds like the user barging in. A user who
// speaks over it is heard within a few decibels of the reply and passes.
// The canceller itself runs with its lightest suppression, which keeps such a
// user audible. Until the canceller has heard a couple of seconds of reply
// it has not learnt the loop and leaves more: the gate asks more of the user
// then. Used on the audio thread only.
class ResidualEchoGate {
public:
    // A block this far or more below the loudest recent far end counts as echo.
    static constexpr double kEchoMarginDb = 25;
    // While the canceller is still learning: this much reply heard, with this margin.
    static constexpr int kLearningMs = 2000;
    static constexpr double kLearningMarginDb = 10;
    // A far-end block under this level (mean square, about -60 dBFS) is silence and teaches the canceller nothing.
    static constexpr double kHeardEnergy = 1e-6;
    static constexpr double kAttenuation = 0.03;  // about -30 dB
    // The reply's level is remembered this long: its echo follows it to the
    // microphone 20 to 60 ms later (the reference's lead, give or take its stray).
    static constexpr int kRememberMs = 100;
    static constexpr int kBlockMs = 10;

    // The far end as the canceller gets it, in order.
    void hearFarEnd(const float* samples, int count, int rate);
    // Turns down the echo-only blocks of the cleaned microphone, in place.
    void apply(float* samples, int count, int rate);
    void clear();

private:
    static constexpr int kBlocks = kRememberMs / kBlockMs;

    double loudestFarEnd() const;

    std::array<double, kBlocks> m_farEnergy{};  // mean square of the last blocks, a ring
    int m_next = 0;
    double m_sum = 0;
    int m_summed = 0;
    int m_heardMs = 0;  // reply heard since the devices opened, up to kLearningMs
};
