#pragma once

#include "AskAI/TextPieceJoiner.h"

#include <QString>

#include <optional>

// The spoken reply's text and the caption that follows its audio: the share
// of the text shown is the share of the reply's audio already played. The
// speaking rate learnt from finished replies (seconds per character) stands
// in for the audio not yet received. A plain value.
class TalkAIReplyCaption {
public:
    const QString& text() const { return m_text; }
    bool isDone() const { return m_done; }

    // A new reply; the learnt rate stays.
    void clear();
    void append(const QString& text);
    // The caption shown when the user cut in becomes the reply's text.
    void replaceText(const QString& text)
    {
        m_text = text;
        m_pieces = {};
    }
    // The reply's text is complete; `receivedSeconds` of audio came with it.
    void finish(double receivedSeconds);
    // The reply ended without its audio's length being known (a time-out).
    void markDone();

    // The caption for `playedSeconds` of the `receivedSeconds` received so
    // far; empty before the reply is heard.
    QString shown(bool playing, double playedSeconds, double receivedSeconds) const;

private:
    QString m_text;
    TextPieceJoiner m_pieces;  // the deltas may cut a character in two
    bool m_done = false;
    std::optional<double> m_secondsPerChar;
};
