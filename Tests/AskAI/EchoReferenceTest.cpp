#include "AskAI/VoiceStack/EchoReference.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

constexpr int kRate = 24000;
constexpr int kCaptureRate = 48000;
constexpr int kCaptureFrames = 480;  // 10 ms of microphone
constexpr int kStep = 240;           // the same 10 ms of reply

// Samples numbered 0, 1, 2... so gaps and repeats show.
std::vector<float> numbered(int from, int count)
{
    auto samples = std::vector<float>(std::size_t(count));
    std::iota(samples.begin(), samples.end(), float(from));
    return samples;
}

struct Fed {
    std::vector<float> samples;
    std::vector<int> calls;
};

TEST(EchoReference, BurstsHandedToTheSinkReachTheCancellerInAnEvenStreamInOrder)
{
    Fed fed;
    EchoReference reference(kRate, [&](const float* samples, int count) {
        fed.samples.insert(fed.samples.end(), samples, samples + count);
        fed.calls.push_back(count);
    });
    qint64 played = 0;
    // The sink fills its 100 ms buffer first, then pulls 150 ms at a time.
    const std::vector<float> buffer = numbered(0, 10 * kStep);
    reference.hand(buffer.data(), int(buffer.size()));
    int handed = int(buffer.size());
    for (int tick = 0; tick < 400; ++tick) {
        if (tick % 15 == 0) {
            const std::vector<float> burst = numbered(handed, 15 * kStep);
            reference.hand(burst.data(), int(burst.size()));
            handed += int(burst.size());
        }
        played += kStep;
        reference.release(kCaptureFrames, kCaptureRate, played);
    }
    ASSERT_FALSE(fed.samples.empty());
    for (std::size_t i = 0; i < fed.samples.size(); ++i)
        ASSERT_EQ(fed.samples[i], float(i)) << "sample " << i;
    // Each delivery carries its own 10 ms, give or take the slow pull towards
    // the clock, never a sink's burst.
    for (std::size_t call = 1; call < fed.calls.size(); ++call)
        ASSERT_NEAR(fed.calls[call], kStep, kStep / 20) << "call " << call;
    EXPECT_NEAR(double(reference.released()), double(played + kRate * EchoReference::kLeadMs / 1000), 3);
}

// The sink's clock as a busy sound server reports it: the true position, give
// or take up to 10 ms from one reading to the next; from `offAt` on, `off`
// samples further (the sink lost that much: its echo comes that much later).
struct WanderingClock {
    qint64 truth = 0;
    int tick = 0;
    int offAt = -1;
    qint64 off = 0;
    unsigned seed = 12345;
    qint64 next()
    {
        truth += kStep;
        seed = seed * 1103515245u + 12345u;
        const qint64 wander = qint64((seed >> 16) % 481) - 240;
        return truth + wander + (offAt >= 0 && tick++ >= offAt ? off : 0);
    }
};

// Microphone deliveries against a clock, the sink handed 150 ms at a time as it pulls.
struct Deliveries {
    std::vector<int> calls;  // what each delivery fed the canceller
    EchoReference reference{kRate, [this](const float*, int count) { calls.push_back(count); }};

    void run(WanderingClock& clock, int ticks)
    {
        const std::vector<float> burst = numbered(0, 15 * kStep);
        reference.hand(burst.data(), int(burst.size()));
        for (int tick = 0; tick < ticks; ++tick) {
            if (tick % 15 == 0)
                reference.hand(burst.data(), int(burst.size()));
            reference.release(kCaptureFrames, kCaptureRate, clock.next());
        }
    }
};

// The echo comes back at the microphone's pace: a clock that wanders around
// the truth moves the stream by no sample, and one that stays off moves it
// once, by about what it is off.
TEST(EchoReference, TheStreamKeepsTheMicrophonesPaceAndMovesOnlyForAClockThatStaysOff)
{
    const qint64 lead = kRate * EchoReference::kLeadMs / 1000;
    const qint64 drift = kRate * EchoReference::kDriftMs / 1000;
    WanderingClock wandering;
    Deliveries steady;
    steady.run(wandering, 600);
    ASSERT_GT(steady.calls.size(), 500u);
    for (std::size_t call = 1; call < steady.calls.size(); ++call)
        ASSERT_EQ(steady.calls[call], kStep) << "call " << call;
    EXPECT_NEAR(double(steady.reference.released()), double(wandering.truth + lead), 241) << "placed by the first reading";

    WanderingClock lost;
    lost.offAt = 200;
    lost.off = 30 * kRate / 1000;  // 30 ms
    Deliveries moved;
    moved.run(lost, 600);
    std::vector<int> moves;
    for (std::size_t call = 1; call < moved.calls.size(); ++call)
        if (moved.calls[call] != kStep)
            moves.push_back(moved.calls[call] - kStep);
    ASSERT_EQ(moves.size(), 1u) << "one move";
    EXPECT_GE(moves.front(), drift);
    EXPECT_NEAR(double(moved.reference.released()), double(lost.truth + lost.off + lead), double(drift));
}

TEST(EchoReference, AClockFarAheadIsJoinedAtOnceAndNothingUnhandedIsFed)
{
    std::vector<float> fed;
    EchoReference reference(kRate, [&](const float* samples, int count) { fed.insert(fed.end(), samples, samples + count); });
    const std::vector<float> handed = numbered(0, 12000);
    reference.hand(handed.data(), int(handed.size()));
    reference.release(kCaptureFrames, kCaptureRate, 6000);  // 250 ms played before the microphone's first block
    EXPECT_NEAR(double(fed.size()), 6000 + kRate * EchoReference::kLeadMs / 1000, 3);
    reference.release(kCaptureFrames, kCaptureRate, 60000);  // a clock past everything handed
    EXPECT_EQ(fed.size(), handed.size());
    EXPECT_EQ(fed.back(), 11999.0f);
}

TEST(EchoReference, ASinkClockThatStandsStillKeepsOnlyTheLastSecondAndGoesOnFromItsOldest)
{
    std::vector<float> fed;
    EchoReference reference(kRate, [&](const float* samples, int count) { fed.insert(fed.end(), samples, samples + count); });
    const std::vector<float> handed = numbered(0, kRate + 4800);
    reference.hand(handed.data(), int(handed.size()));
    EXPECT_EQ(reference.released(), 4800) << "what did not fit counts as gone";
    reference.release(kCaptureFrames, kCaptureRate, 4800);
    ASSERT_FALSE(fed.empty());
    EXPECT_EQ(fed.front(), 4800.0f);
}

}
