#pragma once

#include "AskAI/VoiceActivityDetector.h"

#include <QByteArray>
#include <QJsonObject>

#include <deque>
#include <functional>
#include <optional>

// The user's side of turn-taking: the speech detector, the short pre-roll of
// microphone frames kept while nobody speaks (so the first syllable of a turn
// is not lost) and the turn's audio, sent to the server in appends of a
// fixed size. It sends through the function it is given.
class TalkAITurnAudio {
public:
    static constexpr int kPreRollFrames = 15;
    static constexpr int kFlushBytes = 1920;

    explicit TalkAITurnAudio(std::function<void(const QJsonObject&)> send);

    // One microphone frame's level; the detector's decision, if any.
    std::optional<VoiceActivityDetector::Event> process(double level, bool assistantSpeaking);
    bool isSpeaking() const { return m_detector.isSpeaking; }
    // The user's key or the length limit ended the turn.
    void endTurn() { m_detector.endTurn(); }

    // A frame outside a turn: kept for the next turn's start.
    void keep(const QByteArray& frame);
    // A turn begins: its audio starts with the pre-roll.
    void beginTurn();
    // A frame of the turn.
    void append(const QByteArray& frame);
    // Sends what is not sent yet.
    void flush();
    int turnFrames() const { return m_turnFrames; }

    // The unsent audio of a turn that will not be committed.
    void discardPending() { m_pending.clear(); }
    // Listening starts afresh: a new detector, no pre-roll.
    void restart();
    // The detector forgets the speech under way (the microphone was muted).
    void resetDetector() { m_detector = {}; }
    // The conversation ends.
    void clear();

private:
    std::function<void(const QJsonObject&)> m_send;
    VoiceActivityDetector m_detector;
    std::deque<QByteArray> m_preRoll;
    QByteArray m_pending;
    int m_turnFrames = 0;
};
