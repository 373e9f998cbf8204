/*
 * Collects a reply's text from its streamed pieces and works out how much of it the audio played
 * so far covers. Either ending, finish() or markDone(), first flushes the joiner; only finish()
 * also learns the speaking rate.
 */
#include "AskAI/TalkAIReplyCaption.h"

#include "AskAI/TalkAICaptions.h"

#include <algorithm>

void TalkAIReplyCaption::clear()
{
    m_text.clear();
    m_pieces = {};
    m_done = false;
}

void TalkAIReplyCaption::append(const QString& text) { m_text += m_pieces.append(text); }

void TalkAIReplyCaption::markDone()
{
    m_text += m_pieces.finish();
    m_done = true;
}

void TalkAIReplyCaption::finish(double receivedSeconds)
{
    m_text += m_pieces.finish();
    if (receivedSeconds > 0 && !m_text.isEmpty()) {
        const double measured = receivedSeconds / double(TalkAICaptions::characterCount(m_text));
        // The newest reply weighs as much as all earlier ones together: a learnt 0.06 and a
        // measured 0.08 give 0.07.
        m_secondsPerChar = m_secondsPerChar ? (measured + *m_secondsPerChar) * 0.5 : measured;
    }
    m_done = true;
}

QString TalkAIReplyCaption::shown(bool playing, double playedSeconds, double receivedSeconds) const
{
    if (!playing && playedSeconds == 0)
        return {};
    const double rate = m_secondsPerChar.value_or(TalkAICaptions::defaultSecondsPerChar(m_text));
    const qsizetype characters = TalkAICaptions::characterCount(m_text);
    // Until the reply is done, the estimate can only lengthen the total. With 100 characters at
    // 0.06 s, 2 s received and 1.5 s played, the total is 6 s and a quarter of the text shows.
    const double total = m_done ? receivedSeconds : std::max(receivedSeconds, rate * double(characters));
    if (m_text.isEmpty() || total <= 0)
        return {};
    return TalkAICaptions::cut(m_text, playedSeconds / total);
}
