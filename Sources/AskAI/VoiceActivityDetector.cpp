/*
 * Turns successive frame levels into turn events by switching between a quiet and a speaking
 * state. Quiet frames adapt the noise floor and count the onset; speaking frames count duration
 * and trailing silence. The smoothed history is read only by endTurn, which ends a turn without an
 * event.
 */
#include "AskAI/VoiceActivityDetector.h"

#include <algorithm>

std::optional<VoiceActivityDetector::Event> VoiceActivityDetector::process(double level, bool assistantSpeaking)
{
    smoothedLevel = (1 - kSmoothing) * smoothedLevel + kSmoothing * level;
    if (recentLevels.size() >= kHistoryFrames)
        recentLevels.pop_front();
    recentLevels.push_back(smoothedLevel);
    // Decisions use the frame's own level; the smoothed one only feeds the history.
    return isSpeaking ? processSpeaking(level) : processQuiet(level, assistantSpeaking);
}

std::optional<VoiceActivityDetector::Event> VoiceActivityDetector::processSpeaking(double level)
{
    // The floor stays where it is while the user speaks, and the assistant plays no part.
    speechMs += kFrameMs;
    // With the floor at -60 the fixed -45 wins over -48; at -50 the margin wins with -38.
    const double threshold = std::max(noiseFloor + kStartMargin, kSpeechThreshold);
    if (level > threshold) {
        silenceMs = 0;
        return std::nullopt;
    }
    silenceMs += kFrameMs;
    if (silenceMs < kEndSilenceMs)
        return std::nullopt;
    // Only the trailing silence is removed, so shorter pauses count as voiced: a 60 ms onset
    // followed by 500 ms of quiet leaves 60, too short.
    const int voiced = speechMs - silenceMs;
    isSpeaking = false;
    silenceMs = 0;
    speechMs = 0;
    return voiced >= kMinimumSpeechMs ? Event::speechEnded : Event::speechTooShort;
}

std::optional<VoiceActivityDetector::Event> VoiceActivityDetector::processQuiet(double level, bool assistantSpeaking)
{
    const double margin = assistantSpeaking ? kBargeInMargin : kStartMargin;
    const double threshold = std::max(noiseFloor + margin, kSpeechThreshold);
    if (level <= threshold) {
        aboveMs = 0;  // onset frames must follow one another without a break
        if (!assistantSpeaking)
            noiseFloor = std::min(std::max((1 - kFloorWeight) * noiseFloor + kFloorWeight * level, kLowestFloor),
                                  kHighestFloor);
        return std::nullopt;
    }
    aboveMs += kFrameMs;
    // The third loud frame in a row starts speech, or the tenth during a barge-in.
    if (aboveMs < (assistantSpeaking ? kBargeInStartMs : kStartMs))
        return std::nullopt;
    isSpeaking = true;
    speechMs = aboveMs;  // the onset counts as speech
    aboveMs = 0;
    return assistantSpeaking ? Event::bargeIn : Event::speechStarted;
}

void VoiceActivityDetector::endTurn()
{
    const double quietest =
        recentLevels.empty() ? noiseFloor : *std::min_element(recentLevels.begin(), recentLevels.end());
    // The floor never drops here: from -60 with a quietest level of -35 it becomes -40, so the
    // next start needs more than -28.
    noiseFloor = std::max(noiseFloor, std::min(quietest, kForcedEndFloorCap));
    isSpeaking = false;
    aboveMs = 0;
    silenceMs = 0;
    speechMs = 0;
}
