/*
 * Feeds one level in dB per frame of 20 ms to VoiceActivityDetector and checks its decisions, its
 * noise floor and its history. The scripted table gives runs of equal level and the frame index on
 * which each decision must fall, so a threshold or duration that is off by one frame fails. The
 * other tests set and read the detector's public fields directly, because the floor, the recent
 * levels and the counters carry over from one process call to the next.
 */
#include "AskAI/VoiceActivityDetector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Event = VoiceActivityDetector::Event;

// This many process calls in a row with the same level and the same assistant flag.
struct FrameRun {
    double level;
    int frames;
    bool assistant = false;
};

struct ScriptCase {
    const char* name;
    double floor;
    std::vector<FrameRun> runs;
    std::vector<std::pair<int, Event>> expected;  // frame index (from 0) and its decision
    bool speakingAtEnd;
};

// gtest prints a failing parameter through this; without it the output would be the bytes of the
// struct.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class VoiceActivityScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(VoiceActivityScript, DecidesOnTheFramesItShould)
{
    VoiceActivityDetector detector;
    detector.noiseFloor = GetParam().floor;
    std::vector<std::pair<int, Event>> seen;
    int frame = 0;
    for (const FrameRun& run : GetParam().runs) {
        // The frame index runs on from one run to the next, so expected indexes count from the
        // start of the script.
        for (int i = 0; i < run.frames; ++i, ++frame) {
            if (const auto event = detector.process(run.level, run.assistant))
                seen.emplace_back(frame, *event);
        }
    }
    EXPECT_EQ(seen, GetParam().expected);
    EXPECT_EQ(detector.isSpeaking, GetParam().speakingAtEnd);
}

// Onset takes 3 unbroken frames (60 ms), barge-in 10 (200 ms) and the end 25 quiet ones (500 ms).
// In endThresholdAtFloorMinus40 frames 0 to 2 start speech, the 30 frames at -27 do not yet count
// as silence, and the 25 at -29 fill frames 33 to 57, so the end falls on 57.
INSTANTIATE_TEST_SUITE_P(Table, VoiceActivityScript, testing::Values(
    // The floor at -60: the relative threshold -48 is below the absolute -45.
    ScriptCase {"justBelowAbsoluteThreshold", -60, {{-46, 10}}, {}, false},
    ScriptCase {"justAboveAbsoluteThreshold", -60, {{-44, 3}}, {{2, Event::speechStarted}}, true},
    ScriptCase {"bargeInThresholdAtFloorMinus60", -60, {{-43, 10, true}, {-41, 10, true}}, {{19, Event::bargeIn}}, true},
    // The floor at -40: -28 while the assistant is quiet, -22 while it speaks.
    ScriptCase {"relativeThreshold", -40, {{-28.5, 1}, {-27, 3}}, {{3, Event::speechStarted}}, true},
    ScriptCase {"relativeBargeInThreshold", -40, {{-23, 10, true}, {-21, 10, true}}, {{19, Event::bargeIn}}, true},
    ScriptCase {"endThresholdAtFloorMinus40", -40, {{-20, 3}, {-27, 30}, {-29, 25}},
                {{2, Event::speechStarted}, {57, Event::speechEnded}}, false},
    ScriptCase {"onsetMustBeUnbroken", -60, {{-20, 2}, {-80, 1}, {-20, 3}}, {{5, Event::speechStarted}}, true},
    ScriptCase {"bargeInOnTheTenthFrame", -60, {{-20, 9, true}, {-80, 1, true}, {-20, 10, true}},
                {{19, Event::bargeIn}}, true},
    ScriptCase {"onsetOnlyIsTooShort", -60, {{-20, 3}, {-80, 25}},
                {{2, Event::speechStarted}, {27, Event::speechTooShort}}, false},
    ScriptCase {"voicedExactly300ms", -60, {{-20, 15}, {-80, 25}},
                {{2, Event::speechStarted}, {39, Event::speechEnded}}, false},
    ScriptCase {"voiced280msIsTooShort", -60, {{-20, 14}, {-80, 25}},
                {{2, Event::speechStarted}, {38, Event::speechTooShort}}, false},
    ScriptCase {"aLoudFrameRestartsTheSilence", -60, {{-20, 13}, {-80, 20}, {-20, 1}, {-80, 25}},
                {{2, Event::speechStarted}, {58, Event::speechEnded}}, false},
    ScriptCase {"theAssistantPlaysNoPartWhileSpeaking", -60, {{-20, 15}, {-80, 25, true}},
                {{2, Event::speechStarted}, {39, Event::speechEnded}}, false}
), [](const auto& info) { return std::string(info.param.name); });

struct FloorCase {
    const char* name;
    double floor;
    double level;
    int frames;
    bool assistant;
    double expectedFloor;
};

TEST(VoiceActivityDetector, TheFloorFollowsQuietFramesWithinItsLimits)
{
    // One frame 20 dB under the floor lowers it by 1 dB, not to the frame's own level. Long
    // silence at -100 stops at the lower limit of -90, and -30 is the ceiling.
    const FloorCase cases[] = {
        {"longDeepSilence", -60, -100, 2000, false, -90},
        {"quietButLoudAtTheCeiling", -30, -20, 50, false, -30},
        {"oneQuietFrame", -60, -80, 1, false, -61},
        {"unchangedWhileTheAssistantSpeaks", -60, -80, 50, true, -60},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceActivityDetector detector;
        detector.noiseFloor = c.floor;
        // No case may decide anything. Even -20 over a floor of -30 stays under the relative
        // threshold, 12 dB above the floor at -18.
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(detector.process(c.level, c.assistant), std::nullopt);
        EXPECT_NEAR(detector.noiseFloor, c.expectedFloor, 1e-9);
        // The tolerance above would let the floor slip a hair past -90; this check does not.
        EXPECT_GE(detector.noiseFloor, -90);
    }
}

TEST(VoiceActivityDetector, TheHistoryKeepsTheLast75SmoothedLevels)
{
    VoiceActivityDetector detector;
    // The levels fall from -60 to -139, and 80 calls overflow the history by five, so the oldest
    // entries must go.
    for (int i = 0; i < 80; ++i)
        detector.process(-60 - i, false);
    ASSERT_EQ(detector.recentLevels.size(), 75u);
    EXPECT_DOUBLE_EQ(detector.recentLevels.back(), detector.smoothedLevel);
    // The first level is -60 into a smoothed -60; each later one pulls the average down.
    EXPECT_GT(detector.recentLevels.front(), detector.recentLevels.back());
}

TEST(VoiceActivityDetector, AForcedEndRaisesTheFloorToTheQuietestRecentLevelCapped)
{
    struct Case {
        std::optional<double> quietest;
        double floor;
        double expectedFloor;
    };
    // From -60 a quietest level of -50 raises the floor to -50, and -35 is capped at -40. A level
    // of -70 would lower the floor, so it stays, as it does with an empty history.
    const Case cases[] = {{-50, -60, -50}, {-35, -60, -40}, {-70, -60, -60}, {std::nullopt, -60, -60}};
    for (const Case& c : cases) {
        VoiceActivityDetector detector;
        detector.noiseFloor = c.floor;
        // The quietest level sits in the middle, so taking the first or the last entry would give
        // a wrong floor.
        if (c.quietest)
            detector.recentLevels = {-20, *c.quietest, -25};
        detector.isSpeaking = true;
        detector.speechMs = 4000;
        detector.silenceMs = 100;
        detector.smoothedLevel = -22;
        detector.endTurn();
        EXPECT_DOUBLE_EQ(detector.noiseFloor, c.expectedFloor);
        EXPECT_FALSE(detector.isSpeaking);
        // The counters of the turn start over, while the smoothed level and the history carry on
        // into the next one.
        EXPECT_EQ(detector.speechMs + detector.silenceMs + detector.aboveMs, 0);
        EXPECT_DOUBLE_EQ(detector.smoothedLevel, -22);
        EXPECT_EQ(detector.recentLevels.size(), c.quietest ? 3u : 0u);
    }
}

}
