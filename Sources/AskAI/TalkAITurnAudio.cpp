/*
 * Buffers microphone frames around a spoken turn and sends them as audio messages. Frames given to
 * keep() wait in the pre-roll until beginTurn() passes them through append(), ahead of the live
 * ones. A turn's end needs a flush(), or a remainder shorter than kFlushBytes stays unsent.
 */
#include "AskAI/TalkAITurnAudio.h"

#include "AskAI/TalkAIRealtimeMessages.h"

TalkAITurnAudio::TalkAITurnAudio(std::function<void(const QJsonObject&)> send)
    : m_send(std::move(send))
{
}

std::optional<VoiceActivityDetector::Event> TalkAITurnAudio::process(double level, bool assistantSpeaking)
{
    return m_detector.process(level, assistantSpeaking);
}

void TalkAITurnAudio::keep(const QByteArray& frame)
{
    if (m_preRoll.size() >= std::size_t(kPreRollFrames))
        m_preRoll.pop_front();
    m_preRoll.push_back(frame);
}

void TalkAITurnAudio::beginTurn()
{
    // The pre-roll counts as part of the turn: after a full one, turnFrames() starts at 15.
    m_turnFrames = 0;
    for (const QByteArray& frame : m_preRoll)
        append(frame);
    m_preRoll.clear();
}

void TalkAITurnAudio::append(const QByteArray& frame)
{
    ++m_turnFrames;
    m_pending += frame;
    if (m_pending.size() >= kFlushBytes)
        flush();
}

void TalkAITurnAudio::flush()
{
    if (m_pending.isEmpty())
        return;
    m_send(TalkAIRealtimeMessages::audioAppend(m_pending));
    m_pending.clear();
}

void TalkAITurnAudio::restart()
{
    m_detector = {};
    m_preRoll.clear();
}

void TalkAITurnAudio::clear()
{
    m_pending.clear();
    m_preRoll.clear();
}
