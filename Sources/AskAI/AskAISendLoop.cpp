/*
 * Answers one question by alternating between streamed model replies and tool calls. answer()
 * drives the rounds: streamRound() passes text to the conversation as it arrives and collects the
 * tool calls, runTools() executes them, and their messages are added to the next request. Since
 * the user can stop or reset the conversation during any wait, each step checks isStale() after
 * resuming and before it uses the conversation again. Guard lives in answer() and carries the
 * screenshot decision across the rounds of a turn.
 */
#include "AskAI/AskAISendLoop.h"

#include "AskAI/AskAITool.h"
#include "AskAI/ChatStreamError.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QMap>

namespace {

const QString kScreenshotMessage = QStringLiteral("Screenshot from capture_screen.");

// A call arrives in pieces. An id or name replaces the earlier value, while argument pieces are
// joined in order of arrival: {"q": followed by "a"} becomes {"q":"a"}.
void merge(ChatToolCall& call, const ChatToolCallDelta& delta)
{
    if (delta.id)
        call.id = *delta.id;
    if (delta.name)
        call.name = *delta.name;
    if (delta.arguments)
        call.arguments += *delta.arguments;
}

// By index, not by arrival; every call with an id, none without a name.
QList<ChatToolCall> completeCalls(const QMap<qint64, ChatToolCall>& accumulated)
{
    QList<ChatToolCall> calls;
    for (ChatToolCall call : accumulated) {
        if (call.name.isEmpty())
            continue;
        // The tool result refers to its call by id, so a call that came without one needs an id
        // before both go into the messages.
        if (call.id.isEmpty())
            call.id = AskAISendLoop::syntheticCallID();
        calls.append(std::move(call));
    }
    return calls;
}

bool isWebTool(const QString& name)
{
    return name == AskAITool::webSearchName || name == AskAITool::fetchURLName;
}

}

QString AskAISendLoop::syntheticCallID()
{
    // The first 8 characters of a UUID without braces come before its first hyphen, so the id has
    // hexadecimal digits alone after the prefix.
    return QStringLiteral("call_") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

// The order matters: the null test guards the two calls after it. A run is stale once the
// conversation is gone, has moved to another generation or no longer has this turn.
bool AskAISendLoop::isStale(const QPointer<AskAIConversation>& conversation, const Run& run)
{
    return !conversation || !conversation->isCurrent(run.generation) || !conversation->turn(run.turn);
}

ChatCompletionBody AskAISendLoop::body(const Run& run, const QList<ChatMessage>& exchanges, int round)
{
    ChatCompletionBody body;
    body.model = run.profile.model;
    // Each request repeats the starting messages plus the assistant and tool messages of all
    // earlier rounds.
    body.messages = run.messages + exchanges;
    body.stream = true;
    if (!run.profile.allowThinking)
        body.enableThinking = false;
    body.gpuPowerLimitW = run.gpuPowerLimitW;
    // The last request offers no tools, which pushes the model to answer in text. With five
    // requests, rounds 0 to 3 carry the tools and round 4 does not.
    if (round < AskAIConversation::maxRequests - 1)
        body.tools = run.tools;
    return body;
}

// Takes run by value, so it stays alive in this coroutine's frame while the functions below use it
// by reference across their waits.
QCoro::Task<> AskAISendLoop::answer(QPointer<AskAIConversation> conversation, Run run)
{
    QList<ChatMessage> exchanges;
    Guard guard;
    for (int round = 0; round < AskAIConversation::maxRequests; ++round) {
        if (isStale(conversation, run))
            co_return;
        std::exception_ptr failure;
        Round streamed;
        try {
            auto streaming = streamRound(conversation, run, body(run, exchanges, round));
            streamed = co_await streaming;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (conversation)
                conversation->finish(run.turn, run.generation, failure);
            co_return;
        }
        if (streamed.stale || !conversation)
            co_return;
        // A reply without tool calls is the final answer. Without a runner the turn ends here too,
        // even if the model asked for tools.
        if (streamed.calls.isEmpty() || !run.runner) {
            conversation->finish(run.turn, run.generation, nullptr);
            co_return;
        }
        auto running = runTools(conversation, run, std::move(streamed), guard);
        Tools ran = co_await running;
        if (ran.stale || isStale(conversation, run))
            co_return;
        exchanges += ran.messages;
        conversation->finishRound(exchanges, run.turn, run.generation);
        // The last response's calls are run and kept with the turn (a follow-up
        // question carries them), but no further request reads them: its reply is empty.
        if (round == AskAIConversation::maxRequests - 1)
            conversation->finish(run.turn, run.generation, nullptr);
    }
}

QCoro::Task<AskAISendLoop::Round> AskAISendLoop::streamRound(QPointer<AskAIConversation> conversation,
                                                             const Run& run, ChatCompletionBody body)
{
    Round round;
    QString content;
    QString reasoning;
    QMap<qint64, ChatToolCall> accumulated;
    QElapsedTimer sinceFlush;
    sinceFlush.start();
    // content and reasoning hold just what came since the last flush and are cleared here;
    // round.text keeps the whole reply, which runTools() needs for the assistant message.
    const auto flush = [&] {
        if (conversation)
            conversation->append(content, reasoning, run.turn, run.generation);
        content.clear();
        reasoning.clear();
        sinceFlush.restart();
    };

    std::exception_ptr failure;
    try {
        auto stream = run.streamer->stream(std::move(body));
        auto starting = stream.begin();
        auto it = co_await starting;
        while (it != stream.end()) {
            const ChatStreamEvent& event = *it;
            round.heard = true;
            switch (event.kind) {
            case ChatStreamEvent::Kind::content:
                round.text += event.text;
                content += event.text;
                break;
            case ChatStreamEvent::Kind::reasoning: reasoning += event.text; break;
            // operator[] creates an empty call at the first piece for an index, so the pieces of
            // several calls may arrive interleaved.
            case ChatStreamEvent::Kind::toolCall: merge(accumulated[event.toolCall.index], event.toolCall); break;
            }
            if (isStale(conversation, run)) {
                // Letting go of the stream ends the transfer.
                round.stale = true;
                co_return round;
            }
            // Groups small pieces into fewer updates. The time is checked only when an event
            // arrives, so text may wait longer during a pause in the stream.
            if (sinceFlush.elapsed() >= AskAIConversation::flushInterval.count())
                flush();
            auto advancing = ++it;
            co_await advancing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after a failure as well, so the text received before the error is appended before
    // answer() finishes the turn with that error.
    flush();
    if (failure)
        std::rethrow_exception(failure);
    round.stale = isStale(conversation, run);
    // A stream that ended without a single event is an error, unless the run became stale, in
    // which case silence is expected.
    if (!round.heard && !round.stale)
        throw ChatStreamError::noAnswer();
    round.calls = completeCalls(accumulated);
    co_return round;
}

QCoro::Task<AskAISendLoop::Tools> AskAISendLoop::runTools(QPointer<AskAIConversation> conversation, const Run& run,
                                                          Round round, Guard& guard)
{
    Tools tools;
    // The assistant message with its calls has to precede the tool messages that answer them by
    // id.
    tools.messages.append({ChatMessage::Role::assistant, round.text, {}, round.calls, std::nullopt});
    QStringList images;
    for (const ChatToolCall& call : round.calls) {
        if (isStale(conversation, run))
            co_return Tools{{}, true};
        const std::optional<AskAIToolActivity> activity = AskAITool::activity(call);
        // A call without an activity uses -1 in place of an index, and endActivity() below
        // receives that same value.
        const qsizetype shown = activity ? conversation->startActivity(*activity, run.turn, run.generation) : -1;

        AskAIToolResult result;
        bool declined = false;
        // Calls run one after another, so the order within a round counts: a web search followed
        // by a capture in the same reply already needs the user's consent, while a capture placed
        // first does not.
        if (call.name == AskAITool::captureScreenName && guard.webResultArrived) {
            auto asking = screenshotAllowed(conversation, run, guard);
            const bool allowed = co_await asking;
            declined = !allowed;
            // A refusal still produces a result, so the call gets its tool message and the model
            // learns why there is no image.
            if (declined)
                result = AskAITool::failure(QStringLiteral("permission_denied"),
                                            QStringLiteral("The user declined the screenshot."), true);
        }
        if (!declined) {
            auto running = run.runner->run(call);
            result = co_await running;
        }
        if (isStale(conversation, run))
            co_return Tools{{}, true};
        // Set for a failed web call too, and not cleared again during the turn.
        if (isWebTool(call.name))
            guard.webResultArrived = true;
        conversation->endActivity(shown, result.failed, run.turn, run.generation);
        tools.messages.append({ChatMessage::Role::tool, result.text, {}, {}, call.id});
        if (result.image)
            images.append(result.image->dataURL());
    }
    // Tool messages carry text here, so the images of all calls follow together in one user
    // message after the last tool result.
    if (!images.isEmpty())
        tools.messages.append({ChatMessage::Role::user, kScreenshotMessage, images, {}, std::nullopt});
    co_return tools;
}

QCoro::Task<bool> AskAISendLoop::screenshotAllowed(QPointer<AskAIConversation> conversation, const Run& run,
                                                   Guard& guard)
{
    // The user is asked at most once per turn; a yes or no is kept in the guard and reused for
    // later captures. An answer that arrives after the run became stale counts as no.
    if (!guard.screenshotAllowed) {
        conversation->askScreenshot(run.turn, run.generation);
        auto answered = qCoro(conversation.data(), &AskAIConversation::screenshotAnswered);
        const bool allowed = co_await answered;
        guard.screenshotAllowed = allowed && !isStale(conversation, run);
    }
    co_return *guard.screenshotAllowed;
}
