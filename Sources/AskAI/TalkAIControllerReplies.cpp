/*
 * Sorts the realtime server's events and moves the conversation on accordingly. A new session
 * starts listening, reply audio goes to the engine, reply text feeds the caption, and tool calls
 * wait in m_pendingCalls until the reply ends. endOfReply() then starts a tool round or closes the
 * reply through replyFinished(). Audio, text and tool calls are taken only from the response tied
 * to m_replyResponseID or m_replyItemID, and both are cleared when a turn begins or a tool round
 * completes.
 */
#include "AskAI/TalkAIController.h"

#include "AskAI/AskAIStore.h"
#include "AskAI/RealtimeVoiceClient.h"
#include "AskAI/TalkAIRealtimeMessages.h"
#include "AskAI/TalkAITexts.h"
#include "AskAI/VoiceAudioEngine.h"
#include "Shared/Localized.h"

// The server's events: which response is the reply to the user's turn, its
// audio and text, its end, and errors.

namespace {

using Case = TalkAIController::PhaseCase;

}

// A call can bind the reply, not just test it. With a request out and nothing to drop, a first
// "r2" is stored and accepted; from then on any other ID is refused. An "r1" listed in
// m_ignoredResponses is refused without being stored, which leaves the place free for "r2".
bool TalkAIController::adoptResponse(const QString& responseID)
{
    if (m_replyResponseID)
        return *m_replyResponseID == responseID;
    // The current response is the first one named after our request.
    if (responseID.isEmpty() || !m_replyRequested || m_dropNextReply || m_ignoredResponses.contains(responseID))
        return false;
    m_replyResponseID = responseID;
    return true;
}

void TalkAIController::handle(const std::optional<RealtimeVoiceEvent>& event)
{
    if (!event) {
        if (isLive())
            fail(TalkAITexts::disconnected(), FailureAction::none);
        return;
    }
    m_lastResponseEvent = now();
    std::visit(
        [this](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, RealtimeVoiceEvent::SessionCreated>) {
                m_connectAttempts = 0;
                // Capabilities come first because startListening() reads them to decide which
                // tools to offer.
                setCapabilities(payload.capabilities);
                startListening(payload.instructions);
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::ResponseStarted>) {
                const bool ours = m_replyResponseID && *m_replyResponseID == payload.responseID;
                // A barge-in before the reply had an item left m_dropNextReply set, so a response
                // starting now is taken for the cancelled one. Remembering its ID keeps its later
                // events out, and its item is cut to 0 ms because none of it is played.
                if (m_dropNextReply && !ours) {
                    m_dropNextReply = false;
                    if (!payload.responseID.isEmpty())
                        m_ignoredResponses.insert(payload.responseID);
                    truncate(payload.itemID, 0);
                    return;
                }
                if (payload.responseID.isEmpty() ? m_replyRequested && !m_replyResponseID
                                                 : adoptResponse(payload.responseID))
                    m_replyItemID = payload.itemID;
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::FunctionCall>) {
                if (adoptResponse(payload.responseID))
                    m_pendingCalls.append({payload.callID, payload.name, payload.arguments});
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Audio>) {
                if (!m_replyItemID || *m_replyItemID != payload.itemID)
                    return;
                m_lastSpeech = now();
                if (m_audio && !m_replyAudioCut)
                    m_audio->enqueue(payload.pcm);
                // A response may hold nothing but tool calls, so the first audio, not the start
                // event, ends thinking and clears the tool line.
                if (m_phase.is(Case::thinking)) {
                    setPhase({Case::speaking, {}});
                    setToolActivity(std::nullopt);
                }
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Transcript>) {
                if (!m_replyItemID || *m_replyItemID != payload.itemID)
                    return;
                m_reply.append(payload.text);
                updateCaption();
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::ResponseDone>) {
                const bool byItem = m_replyItemID && !payload.itemID.isEmpty() && *m_replyItemID == payload.itemID;
                if (byItem || adoptResponse(payload.responseID)) {
                    endOfReply();
                    return;
                }
                // A reply cancelled before it started has ended without starting:
                // the next one is the answer to the new turn.
                if (m_dropNextReply && !m_replyResponseID) {
                    m_dropNextReply = false;
                    if (!payload.responseID.isEmpty())
                        m_ignoredResponses.insert(payload.responseID);
                }
            } else if constexpr (std::is_same_v<T, RealtimeVoiceEvent::Error>) {
                handleError(payload);
            }
        },
        event->payload);
}

void TalkAIController::handleError(const RealtimeVoiceEvent::Error& error)
{
    // The count is compared before it grows: at 9 one more retry runs, at 10 the error falls
    // through to fail(). A created session sets it back to 0.
    if (error.code == QLatin1StringView("session_limit") && m_phase.is(Case::connecting)
        && m_connectAttempts < kMostConnectRetries) {
        ++m_connectAttempts;
        if (m_client) {
            m_client->close();
            // deleteLater() leaves the destruction to the event loop, so client code still on the
            // call stack can finish.
            m_client.release()->deleteLater();
        }
        retryConnect(m_store.prefs().talk);
        return;
    }
    if (turnErrors().contains(error.code)) {
        m_dropNextReply = false;
        replyFinished();
        return;
    }
    fail(TalkAITexts::serverError(error), FailureAction::none);
}

// m_toolRounds holds the rounds already begun in this turn: 0 to 3 let the calls run, while calls
// that arrive at 4 are dropped with a notice. Starting a round leaves m_awaitingReply true, since
// the turn's answer is still to come.
void TalkAIController::endOfReply()
{
    m_reply.finish(m_audio ? m_audio->receivedSeconds() : 0);
    if (!m_pendingCalls.isEmpty() && m_toolRounds < kMostToolRounds) {
        runTools();
    } else {
        if (!m_pendingCalls.isEmpty())
            showNotice(localized("talkai.notice.tool_limit",
                                 "Stopped after four rounds of tools. Ask again to go on.",
                                 "The voice model asked for more tool rounds than one turn allows"));
        m_pendingCalls.clear();
        replyFinished();
    }
    updateCaption();
}

void TalkAIController::requestReply()
{
    send(TalkAIRealtimeMessages::typed("response.create"));
    m_replyRequested = true;
    m_lastResponseEvent = now();
}

void TalkAIController::replyFinished()
{
    m_awaitingReply = false;
    m_replyRequested = false;
    if (m_audio)
        m_audio->finishReply();
    // A reply that never produced audio is still in thinking and returns to listening here. One
    // being played stays in speaking until endOfPlayback() runs.
    if (m_phase.is(Case::thinking))
        setPhase({Case::listening, {}});
}

void TalkAIController::updateCaption()
{
    if (!m_audio) {
        setTranscript({});
        return;
    }
    setTranscript(m_reply.shown(m_audio->isPlayingReply(), m_audio->playedSeconds(), m_audio->receivedSeconds()));
}

const QSet<QString>& TalkAIController::turnErrors()
{
    static const QSet<QString> errors {
        QStringLiteral("input_audio_buffer_commit_empty"),
        QStringLiteral("input_audio_buffer_empty"),
        QStringLiteral("conversation_already_has_active_response"),
        QStringLiteral("input_audio_buffer_too_large"),
        QStringLiteral("item_not_found"),
    };
    return errors;
}
