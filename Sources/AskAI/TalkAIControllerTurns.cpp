/*
 * Carries a spoken turn from the microphone frames to the request for a reply, and closes the
 * reply's playback. startListening() sends the session settings and starts the engine, whose
 * callbacks bring frames to handleFrame(); the detector's events there begin, commit or discard a
 * turn. commitTurn() requests the reply at once, or after the screenshot begun with the turn.
 * m_awaitingReply lasts from the commit to the end of the reply, tool rounds included, while
 * m_replyRequested is set only once a response has been asked for. m_turnToken separates late work
 * of an older turn from the current one.
 */
#include "AskAI/TalkAIController.h"

#include "AskAI/AskAIStore.h"
#include "AskAI/AskAITool.h"
#include "AskAI/PromptContext.h"
#include "AskAI/TalkAIRealtimeMessages.h"
#include "AskAI/VoiceAudioEngine.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QJsonArray>
#include <QJsonObject>

// The controller's side of turn-taking: the session's set-up, microphone
// frames through the speech detector, a turn's start (cutting into a reply)
// and commit, the end of the reply's playback.

namespace {

using Case = TalkAIController::PhaseCase;

}

void TalkAIController::startListening(const QString& modelDefault)
{
    const TalkPrefs prefs = m_store.prefs().talk;
    QJsonObject output;
    if (!prefs.voice.isEmpty())
        output.insert(QStringLiteral("voice"), prefs.voice);
    PromptContext context;
    context.app = m_sourceApp;
    context.model = prefs.model;
    QJsonObject session {
        {QStringLiteral("type"), QStringLiteral("realtime")},
        {QStringLiteral("audio"),
         QJsonObject {{QStringLiteral("input"), QJsonObject {{QStringLiteral("turn_detection"), QJsonValue::Null}}},
                      {QStringLiteral("output"), output}}},
        {QStringLiteral("instructions"), prefs.instructions(modelDefault, context)},
    };
    if (m_capabilities.tools && prefs.tools.enabled) {
        const QJsonArray tools = AskAITool::realtimeTools(AskAITool::tools(prefs.tools, m_capabilities.inputImage));
        if (!tools.isEmpty())
            session.insert(QStringLiteral("tools"), tools);
    }
    // Sent before the engine starts, so the settings reach the server ahead of any audio. With
    // turn_detection null the server neither commits a turn nor answers by itself; both wait for
    // messages from this side.
    send(TalkAIRealtimeMessages::sessionUpdate(session));

    std::unique_ptr<VoiceAudioEngine> engine = m_seams.makeAudio();
    QPointer<TalkAIController> self = this;
    engine->onFrame = [self](const QByteArray& frame, double level) {
        if (self)
            self->handleFrame(frame, level);
    };
    engine->onRestart = [self](int playedMs) {
        if (self)
            self->audioRestarted(playedMs);
    };
    try {
        engine->start();
    } catch (const VornError& error) {
        qCWarning(lcAskAI).noquote() << "Vorn: Ask AI voice audio start failed - " + error.description();
        // The callbacks are removed before stop(), so the failed engine can no longer reach the
        // controller while it shuts down.
        engine->onFrame = nullptr;
        engine->onRestart = nullptr;
        engine->stop();
        fail(localized("talkai.error.audio", "Couldn't start the microphone or speakers.",
                       "The voice conversation could not start its audio; the reason follows in parentheses")
                 + QStringLiteral(" (") + error.description() + QLatin1Char(')'),
             FailureAction::microphoneSettings);
        return;
    }
    engine->setInputMuted(m_isMuted);
    engine->setSpeechSpeed(prefs.speechSpeed);
    m_sessionModel = prefs.model;
    if (const auto learned = m_startBuffers.constFind(m_sessionModel); learned != m_startBuffers.constEnd())
        engine->setStartBufferSamples(*learned);
    // handleFrame() ignores frames until m_audio is set, so nothing is processed before the engine
    // has started and been configured.
    m_audio = std::move(engine);
    m_turnAudio.restart();
    setPhase({Case::listening, {}});
    m_lastSpeech = now();
    m_meterTimer.start();
}

void TalkAIController::handleFrame(const QByteArray& frame, double level)
{
    if (!m_client || !m_audio || m_isMuted)
        return;
    m_micLevel = level;
    const bool assistantSpeaking = m_awaitingReply || m_audio->isPlayingReply();
    if (const auto event = m_turnAudio.process(level, assistantSpeaking)) {
        switch (*event) {
        case VoiceActivityDetector::Event::speechStarted:
            beginTurn(false);
            break;
        case VoiceActivityDetector::Event::bargeIn:
            beginTurn(true);
            break;
        case VoiceActivityDetector::Event::speechEnded:
            commitTurn();
            break;
        case VoiceActivityDetector::Event::speechTooShort:
            // Both sides are emptied: what is pending here and what the server has already
            // received. Left there, the short noise would become part of the next committed turn.
            m_turnAudio.discardPending();
            send(TalkAIRealtimeMessages::typed("input_audio_buffer.clear"));
            if (m_phase.is(Case::userSpeaking))
                setPhase({Case::listening, {}});
            break;
        }
    }
    if (!m_client)
        return;  // the step above ended the conversation
    if (m_turnAudio.isSpeaking()) {
        m_turnAudio.append(frame);
        // Speech that never pauses is committed here at 3000 frames, the same way as a turn ended
        // by finishTurn() from outside.
        if (m_turnAudio.turnFrames() >= kLongestTurnFrames)
            finishTurn();
        return;
    }
    m_turnAudio.keep(frame);
}

void TalkAIController::beginTurn(bool interrupting)
{
    // The reply is over but endOfPlayback() has not yet moved the phase on, so its closing steps
    // are done here; otherwise the text would not be kept.
    if (!interrupting && m_phase.is(Case::speaking)) {
        if (m_audio)
            m_audio->stopPlayback();
        setTranscript(m_reply.text());
        keepReply(m_reply.text());
    }
    ++m_turnToken;
    m_toolRounds = 0;
    m_webResultArrived = false;
    m_screenshotAllowed.reset();
    m_lastSpeech = now();
    cancelTools();
    if (m_isSharingScreen) {
        auto shot = std::make_shared<Screenshot>();
        m_screenshot = shot;
        takeScreenshot(shot);
    }
    if (interrupting) {
        // The caption is brought up to date while the engine still plays the reply. What it shows
        // then replaces the full text, so the kept reply ends about where the user cut in.
        updateCaption();
        m_reply.replaceText(m_transcript);
        if (m_awaitingReply || (m_audio && m_audio->isPlayingReply()))
            keepReply(m_transcript);
        const int heard = m_audio ? m_audio->stopPlayback() : 0;
        if (m_awaitingReply) {
            // During a tool round or a wait for the screenshot a reply is awaited but not
            // requested, and there is nothing to cancel. After a request, a reply without an item
            // may still announce itself, and m_dropNextReply makes handle() discard it. The IDs
            // are used here and for the truncation, so they are cleared only afterwards.
            if (m_replyRequested) {
                send(TalkAIRealtimeMessages::typed("response.cancel"));
                m_dropNextReply = !m_replyItemID.has_value();
                if (m_replyResponseID)
                    m_ignoredResponses.insert(*m_replyResponseID);
            }
            m_awaitingReply = false;
            m_replyRequested = false;
        }
        // A reply cut by an audio restart was truncated at its heard part then.
        if (m_replyItemID && !m_replyAudioCut)
            truncate(*m_replyItemID, heard);
    }
    m_replyItemID.reset();
    m_replyResponseID.reset();
    m_replyAudioCut = false;
    m_turnAudio.beginTurn();
    setPhase({Case::userSpeaking, {}});
}

// The result goes into the shared Screenshot, not the controller, so it can be written even if the
// controller is gone by then. done is set before then is called, and a failed capture still counts
// as done.
QCoro::Task<> TalkAIController::takeScreenshot(std::shared_ptr<Screenshot> shot)
{
    QPointer<TalkAIController> self = this;
    try {
        auto capturing = m_seams.captureScreen(kScreenshotPixels);
        shot->image = co_await capturing;
    } catch (const std::exception&) {
        shot->image.reset();  // no image; the reply is asked for without one
    }
    shot->done = true;
    if (self && shot->then)
        shot->then();
}

void TalkAIController::commitTurn()
{
    // The tail of the audio has to reach the server before the commit, or the turn would lack its
    // last words.
    m_turnAudio.flush();
    send(TalkAIRealtimeMessages::typed("input_audio_buffer.commit"));
    m_awaitingReply = true;
    setTranscript({});
    m_reply.clear();
    setPhase({Case::thinking, {}});
    if (!m_screenshot) {
        requestReply();
        return;
    }
    std::shared_ptr<Screenshot> shot = std::move(m_screenshot);
    const int token = m_turnToken;
    QPointer<TalkAIController> self = this;
    // Runs now if the capture is done, else when it completes. By then the user may have spoken
    // again: a picture from turn 3 finds m_turnToken at 4 and sends nothing. The image goes out
    // before the request so that the reply can take it into account.
    auto proceed = [self, shot, token] {
        if (!self || self->m_turnToken != token || !self->m_awaitingReply)
            return;
        if (shot->image)
            self->sendImage(*shot->image);
        self->requestReply();
    };
    if (shot->done)
        proceed();
    else
        shot->then = proceed;
}

void TalkAIController::finishTurn()
{
    if (!m_phase.is(Case::userSpeaking))
        return;
    m_turnAudio.endTurn();
    commitTurn();
}

void TalkAIController::endOfPlayback()
{
    if (m_audio && m_audio->isPlayingReply())
        return;
    // Playback can run dry before the reply is complete. The phase then stays as it is, or shows
    // thinking if a tool round is running; text and phase are settled only once nothing more is
    // awaited.
    if (m_awaitingReply) {
        if (m_toolRound)
            setPhase({Case::thinking, {}});
        return;
    }
    if (m_audio)
        m_audio->stopPlayback();
    setTranscript(m_reply.text());
    keepReply(m_reply.text());
    setPhase({Case::listening, {}});
}

void TalkAIController::audioRestarted(int playedMs)
{
    showsMicrophoneLost(m_audio && !m_audio->hearsInput());
    // The engine silenced the rest of the reply it was playing: the server
    // learns how much was heard, and later audio of that reply stays unplayed.
    if (!m_replyItemID || m_replyAudioCut)
        return;
    // Done once per reply: a second restart returns above, and beginTurn() skips its own
    // truncation when m_replyAudioCut is set, so the first heard position stands.
    truncate(*m_replyItemID, playedMs);
    m_replyAudioCut = true;
}

// While no microphone works the card says so, for as long as that lasts: it
// would otherwise say "Listening" to a user nobody hears.
void TalkAIController::showsMicrophoneLost(bool lost)
{
    const QString text = localized("talkai.notice.no_microphone",
                                   "No microphone is working. Connect one and the conversation goes on.",
                                   "Shown on the voice card while no microphone can be used");
    if (lost) {
        ++m_noticeToken;  // no earlier notice's time ends it
        setNotice(text);
    } else if (m_notice == text) {
        // Only this very text is removed; a different notice on the card stays.
        setNotice(std::nullopt);
    }
}
