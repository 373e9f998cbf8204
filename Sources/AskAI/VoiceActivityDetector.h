#pragma once

#include <deque>
#include <optional>

// Decides from the loudness of 20 ms microphone frames when the user starts
// and stops speaking. It follows the background level while quiet, asks for
// more while the assistant is audible (a barge-in), ends speech after half a
// second of quiet and tells a real utterance from a short noise. A plain value.
struct VoiceActivityDetector {
    enum class Event { speechStarted, bargeIn, speechEnded, speechTooShort };

    static constexpr int kFrameMs = 20;
    static constexpr double kSmoothing = 0.3;          // weight of the new level
    static constexpr std::size_t kHistoryFrames = 75;  // 1.5 s
    static constexpr double kStartMargin = 12;         // dB over the floor
    static constexpr double kBargeInMargin = 18;       // dB over the floor while the assistant speaks
    static constexpr double kSpeechThreshold = -45;    // dB, the absolute lower bound of the thresholds
    static constexpr int kStartMs = 60;
    static constexpr int kBargeInStartMs = 200;
    static constexpr int kEndSilenceMs = 500;
    static constexpr int kMinimumSpeechMs = 300;
    static constexpr double kFloorWeight = 0.05;
    static constexpr double kLowestFloor = -90;
    static constexpr double kHighestFloor = -30;
    static constexpr double kForcedEndFloorCap = -40;

    double noiseFloor = -60;
    bool isSpeaking = false;
    double smoothedLevel = -60;
    std::deque<double> recentLevels;  // smoothed levels of the last 75 frames, oldest first
    int aboveMs = 0;
    int silenceMs = 0;
    int speechMs = 0;

    // One frame's level in dB, in order; the decision it brings, if any.
    std::optional<Event> process(double level, bool assistantSpeaking);

    // A turn ended by turn-taking itself (its length limit, or the user's key):
    // the floor rises to the quietest recent level, at most -40 dB, and the
    // detector is quiet again.
    void endTurn();

private:
    std::optional<Event> processSpeaking(double level);
    std::optional<Event> processQuiet(double level, bool assistantSpeaking);
};
