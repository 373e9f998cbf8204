/*
 * Runs the tool calls collected from a reply and then requests the reply that builds on their
 * results. runTools() numbers the round, startTools() finds the endpoint, and toolRound() works
 * through the calls. These are coroutines on the main thread, so a new turn can begin at any
 * suspension; m_toolRound is therefore compared with the round's own number after each wait.
 * cancelTools() ends a round just by clearing that number.
 */
#include "AskAI/TalkAIController.h"

#include "AskAI/AskAITool.h"
#include "AskAI/RealtimeVoiceClient.h"
#include "AskAI/TalkAIRealtimeMessages.h"
#include "AskAI/VoiceAudioEngine.h"

#include <QCoroSignal>
#include <QCoroTimer>

// The model's tool calls: one round at a time, each answered in order (a
// screenshot after web content only with the user's leave), then the reply
// that follows them; and what every part sends through the connection.

namespace {

using Case = TalkAIController::PhaseCase;

}

void TalkAIController::runTools()
{
    const QList<ChatToolCall> calls = std::exchange(m_pendingCalls, {});
    ++m_toolRounds;
    // No response is outstanding while tools run, so a barge-in now sends no response.cancel.
    // m_awaitingReply stays true.
    m_replyRequested = false;
    if (m_audio)
        m_audio->finishReply();
    const std::uint64_t round = ++m_roundCounter;
    m_toolRound = round;
    startTools(calls, round);
}

QCoro::Task<> TalkAIController::startTools(QList<ChatToolCall> calls, std::uint64_t round)
{
    QPointer<TalkAIController> self = this;
    auto finding = endpoint();
    const std::optional<AskAIEndpoint> found = co_await finding;
    if (!self || self->m_toolRound != round)
        co_return;
    // Without an endpoint the calls go unanswered and the turn ends, with no follow-up reply
    // requested.
    if (!found) {
        self->m_toolRound.reset();
        self->replyFinished();
        co_return;
    }
    self->toolRound(std::move(calls), *found, round);
}

// The user is asked at most once per turn: the answer is stored and reused until beginTurn()
// resets it. A cancelled round returns false without storing anything.
QCoro::Task<bool> TalkAIController::screenshotAllowed(std::uint64_t round)
{
    if (!m_screenshotAllowed) {
        QPointer<TalkAIController> self = this;
        setAskingScreenshot(true);
        auto answered = qCoro(this, &TalkAIController::screenshotAnswered);
        const bool allowed = co_await answered;
        if (!self || self->m_toolRound != round)
            co_return false;
        self->m_screenshotAllowed = allowed;
    }
    co_return *m_screenshotAllowed;
}

QCoro::Task<> TalkAIController::toolRound(QList<ChatToolCall> calls, AskAIEndpoint endpoint, std::uint64_t round)
{
    QPointer<TalkAIController> self = this;
    const std::unique_ptr<AskAIToolRunning> runner = m_seams.makeToolRunner(endpoint);
    auto current = [&] { return self && self->m_toolRound == round; };
    for (const ChatToolCall& call : calls) {
        setToolActivity(AskAITool::activity(call));
        AskAIToolResult result;
        bool declined = false;
        // Web content read in this turn may try to make the model look at the
        // screen: the user decides on the card first.
        if (call.name == AskAITool::captureScreenName && m_webResultArrived) {
            auto asking = screenshotAllowed(round);
            const bool allowed = co_await asking;
            if (!current())
                co_return;
            declined = !allowed;
            if (declined)
                result = AskAITool::failure(QStringLiteral("permission_denied"),
                                            QStringLiteral("The user declined the screenshot."), true);
        }
        if (!declined) {
            auto running = runner->run(call);
            result = co_await running;
            if (!current())
                co_return;
        }
        // Set even when the tool failed, and read by the next call in the same round: a fetch
        // followed by a screenshot asks the user, the reverse order does not.
        if (call.name == AskAITool::webSearchName || call.name == AskAITool::fetchURLName)
            m_webResultArrived = true;
        if (m_toolActivity) {
            AskAIToolActivity done = *m_toolActivity;
            done.isRunning = false;
            done.failed = result.failed;
            setToolActivity(done);
        }
        send(TalkAIRealtimeMessages::functionOutput(call.id, result.text));
        if (result.image)
            sendImage(*result.image);
    }
    // Words spoken before the tool calls may still be playing, and the stopPlayback() below would
    // cut them off.
    while (m_audio && m_audio->isPlayingReply()) {
        auto waiting = QCoro::sleepFor(m_timing.playbackPoll);
        co_await waiting;
        if (!current())
            co_return;
    }
    m_toolRound.reset();
    if (m_audio)
        m_audio->stopPlayback();
    keepReply(m_reply.text());
    setTranscript({});
    m_reply.clear();
    setPhase({Case::thinking, {}});
    // While the old response ID is held, adoptResponse() refuses every other one, so the follow-up
    // reply could not be bound.
    m_replyItemID.reset();
    m_replyResponseID.reset();
    m_replyAudioCut = false;
    requestReply();
}

void TalkAIController::cancelTools()
{
    // Must precede the signal below: the waiting coroutine would otherwise take the false for the
    // user's answer and store it for the new turn. A tool already running is not stopped; its
    // result is discarded when it returns.
    m_toolRound.reset();
    m_pendingCalls.clear();
    setToolActivity(std::nullopt);
    if (m_askingScreenshot) {
        setAskingScreenshot(false);
        emit screenshotAnswered(false);  // the cancelled round stops at its check
    }
}

void TalkAIController::sendImage(const AskAIImage& image)
{
    send(TalkAIRealtimeMessages::image(image));
}

void TalkAIController::truncate(const QString& itemID, int heardMs)
{
    send(TalkAIRealtimeMessages::truncate(itemID, heardMs));
}

void TalkAIController::send(const QJsonObject& message)
{
    if (m_client)
        m_client->send(message);
}
