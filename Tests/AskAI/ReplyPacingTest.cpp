/*
 * Replays the arrival times of a reply's audio chunks into ReplyPacing and checks the largest lag
 * it measured and the start buffer it then proposes, in frames.
 */
#include "AskAI/ReplyPacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Chunk {
    double seconds;
    double arrival;
};

struct PacingCase {
    const char* name;
    std::vector<Chunk> chunks;
    double speed;
    double expectedNeed;
    std::optional<std::uint32_t> expectedBuffer;
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class ReplyPacingTable : public testing::TestWithParam<PacingCase> {};

TEST_P(ReplyPacingTable, LearnsTheNextStartBuffer)
{
    ReplyPacing pacing;
    double received = 0;
    for (const Chunk& chunk : GetParam().chunks) {
        pacing.arrive(chunk.seconds, chunk.arrival, GetParam().speed);
        received += chunk.seconds;
    }
    EXPECT_NEAR(pacing.need, GetParam().expectedNeed, 1e-9);
    EXPECT_NEAR(pacing.seconds, received, 1e-9);
    EXPECT_EQ(pacing.startBuffer(24000, GetParam().speed), GetParam().expectedBuffer);
}

// Time counts from the first chunk, so a single chunk arriving at 10 has no lag. In halfSecondGap
// 0.1 s of audio has run out when the next chunk comes at 0.5, so the need is 0.4 and the buffer
// 0.4 * 1.25 * 24000 = 12000. The buffer stays between 3840 and 24000 frames here, while the need
// itself is not capped.
INSTANTIATE_TEST_SUITE_P(Table, ReplyPacingTable, testing::Values(
    PacingCase {"noAudio", {}, 1.0, 0, std::nullopt},
    PacingCase {"singleChunk", {{0.5, 10}}, 1.0, 0, 3840},
    PacingCase {"alwaysAhead", {{1, 0}, {1, 0.2}, {1, 0.4}}, 1.0, 0, 3840},
    PacingCase {"halfSecondGap", {{0.1, 0}, {0.1, 0.5}}, 1.0, 0.4, 12000},
    PacingCase {"gapAtTheCap", {{0.1, 0}, {0.1, 0.9}}, 1.0, 0.8, 24000},
    PacingCase {"longGapStaysCapped", {{0.1, 0}, {0.1, 5}}, 1.0, 4.9, 24000},
    // At 1.25 the reply is played faster, so the same arrival lags more and needs more audio.
    PacingCase {"fasterSpeech", {{0.1, 0}, {0.1, 0.5}}, 1.25, 0.42, 15750},
    PacingCase {"largestLagWins", {{0.2, 0}, {0.1, 0.5}, {1.0, 0.6}, {0.1, 0.7}}, 1.0, 0.3, 9000}
), [](const auto& info) { return std::string(info.param.name); });

}
