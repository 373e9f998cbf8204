/*
 * Keeps the transcript and carries each question from the caller to the send loop and its answer
 * back into the turn. A profile has to be set by begin() first; send() then builds the messages
 * from the earlier turns, appends a streaming turn and starts the loop. The loop writes text,
 * rounds and tool activities back by turn id and generation, until finish() or stop() ends the
 * turn. Changes reach listeners through one signal without arguments, so they read the state
 * again. Errors are turned into text for the user here as well.
 */
#include "AskAI/AskAIConversation.h"

#include "AskAI/AskAISendLoop.h"
#include "AskAI/ChatStreamError.h"
#include "AskAI/PromptPlaceholders.h"
#include "Net/VORNTransportError.h"
#include "Shared/Localized.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// A real date instead of a null one, so that a conversation without activity compares as older
// than one with it.
const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
const QString kBlankLine = QStringLiteral("\n\n");

// Timeouts are not in this list; they get their own wording in transportText().
bool isUnreachable(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return true;
    default:
        return false;
    }
}

QString transportText(const VORNTransportError& error)
{
    if (isUnreachable(error.code()))
        return localized("askai.error.server_unreachable", "Can't reach the Vorn server. Make sure it is running.",
                         "Error when the chat request cannot connect to the local server");
    if (error.isTimeout())
        return localized("askai.error.timed_out", "The server took too long to respond.",
                         "Error when the chat request times out");
    return error.description();
}

QString streamText(const ChatStreamError& error)
{
    // The status is looked at only for the HTTP case. Other statuses and cases keep the error's
    // own description.
    if (error.errorCase() == ChatStreamError::Case::http && error.status() == 401)
        return localized("askai.error.unauthorized", "The server rejected the API key. Check Security settings.",
                         "Error when the chat request is rejected with HTTP 401");
    return error.description();
}

ChatMessage userMessage(const QString& question, const QList<AskAIImage>& images)
{
    ChatMessage message{ChatMessage::Role::user, question, {}, {}, std::nullopt};
    for (const AskAIImage& image : images)
        message.imageURLs.append(image.dataURL());
    return message;
}

AskAIProfile expanded(AskAIProfile profile, PromptContext context)
{
    // The model placeholder follows the profile, whatever model the caller's context named.
    context.model = profile.model;
    profile.systemPrompt = PromptPlaceholders::expand(profile.systemPrompt, context);
    return profile;
}

}

QString AskAIConversation::Turn::finalReply() const
{
    // The reply is what came after the last finished round. The minimum keeps the start within the
    // text, as sliced() must not be called with a position past the end.
    return answer.sliced(std::min(replyStart, answer.size()));
}

AskAIConversation::AskAIConversation(QObject* parent)
    : QObject(parent)
    , m_lastActivity(kDistantPast)
{
}

AskAIConversation::~AskAIConversation()
{
    // Lets a loop that waits for the user's answer run out against the new generation.
    cancelStream();
}

bool AskAIConversation::isStreaming() const
{
    // Looking at the last turn is enough, because send() refuses a new one while it is streaming.
    return !m_turns.isEmpty() && m_turns.last().isStreaming;
}

// Searches from the newest turn back and passes over those without a final reply. A stopped or
// failed turn counts too if text arrived after its last round.
std::optional<QString> AskAIConversation::lastAnswer() const
{
    for (auto it = m_turns.crbegin(); it != m_turns.crend(); ++it)
        if (QString reply = it->finalReply(); !reply.isEmpty())
            return reply;
    return std::nullopt;
}

void AskAIConversation::begin(AskAIProfile profile, std::optional<QString> command, PromptContext context)
{
    reset();
    // The unexpanded prompt is kept for updateProfile() to compare with, and has to be read before
    // the profile is moved away.
    m_promptTemplate = profile.systemPrompt;
    m_profile = expanded(std::move(profile), std::move(context));
    m_command = std::move(command);
    emit changed();
}

void AskAIConversation::updateProfile(AskAIProfile profile, PromptContext context)
{
    if (!m_profile)
        return;
    // Templates are compared, not expanded prompts. With an unchanged template the conversation
    // keeps the prompt as first expanded, so values filled in at the start do not shift between
    // questions; only a changed template is expanded again.
    if (profile.systemPrompt == m_promptTemplate) {
        profile.systemPrompt = m_profile->systemPrompt;
    } else {
        m_promptTemplate = profile.systemPrompt;
        profile = expanded(std::move(profile), std::move(context));
    }
    if (profile == *m_profile)
        return;
    m_profile = std::move(profile);
    emit changed();
}

void AskAIConversation::reset()
{
    cancelStream();
    // Has to be read before the members are cleared. An already empty conversation sends no signal
    // from here.
    const bool had = !m_turns.isEmpty() || m_profile || m_command || m_autoCopiedTurnID;
    m_turns.clear();
    m_profile.reset();
    m_command.reset();
    m_autoCopiedTurnID.reset();
    if (had)
        emit changed();
}

void AskAIConversation::stop()
{
    if (!isStreaming())
        return;
    // Cancelling comes first, so nothing the loop still delivers can change the turn after it is
    // marked as stopped. The text received so far stays.
    cancelStream();
    Turn& last = m_turns.last();
    last.isStreaming = false;
    last.wasStopped = true;
    endActivities(last);
    touch();
    emit changed();
}

bool AskAIConversation::send(QString question, QList<AskAIImage> images, std::optional<qint64> gpuPowerLimitW,
                             QList<ChatTool> tools, std::shared_ptr<const ChatStreaming> streamer,
                             std::shared_ptr<const AskAIToolRunning> runner)
{
    // A refused question leaves the transcript and the generation as they were.
    if (!m_profile || isStreaming() || !streamer)
        return false;
    AskAISendLoop::Run run;
    run.profile = *m_profile;
    // Built while the question and images are still here, as both are moved into the turn below,
    // and before that turn joins the history.
    run.messages = messages(*m_profile, m_turns, question, images);
    run.gpuPowerLimitW = gpuPowerLimitW;
    // Without a runner nobody could carry out a tool call, so none are offered. The runner is
    // tested before it is moved.
    run.tools = runner ? std::move(tools) : QList<ChatTool>();
    run.streamer = std::move(streamer);
    run.runner = std::move(runner);

    Turn turn;
    turn.id = QUuid::createUuid();
    turn.question = std::move(question);
    turn.images = std::move(images);
    // A new turn starts as streaming, so from here on isStreaming() is true and a second send() is
    // refused.
    m_turns.append(turn);
    m_autoCopiedTurnID.reset();
    touch();
    ++m_generation;
    run.turn = turn.id;
    run.generation = m_generation;
    emit changed();
    // The task starts running inside this call, so the turn and the raised generation must already
    // be in place for its first results to be accepted.
    m_streamTask.emplace(AskAISendLoop::answer(this, std::move(run)));
    return true;
}

void AskAIConversation::answerScreenshotQuestion(bool allowed)
{
    if (!m_screenshotQuestion)
        return;
    // Cleared before the signals, so that a listener which answers again finds no question and
    // each question is answered once.
    m_screenshotQuestion.reset();
    emit changed();
    emit screenshotAnswered(allowed);
}

QList<ChatMessage> AskAIConversation::messages(const AskAIProfile& profile, const QList<Turn>& history,
                                               const QString& question, const QList<AskAIImage>& images)
{
    QList<ChatMessage> list;
    const QString system = profile.systemPrompt.trimmed();
    if (!system.isEmpty())
        list.append({ChatMessage::Role::system, system, {}, {}, std::nullopt});
    for (const Turn& turn : history) {
        const QString reply = turn.finalReply();
        // A turn that failed or has no final reply is left out whole, question included. With a
        // failed first and a good second turn, the list is the system prompt, the second question,
        // its tool messages, its reply, then the new question.
        if (turn.error || reply.isEmpty())
            continue;
        list.append(userMessage(turn.question, turn.images));
        list.append(turn.exchanges);
        list.append({ChatMessage::Role::assistant, reply, {}, {}, std::nullopt});
    }
    list.append(userMessage(question, images));
    return list;
}

QString AskAIConversation::describe(std::exception_ptr error)
{
    // Needs a non-null error, as rethrowing a null pointer is undefined; finish() tests for that.
    // The first matching handler wins, so the specific types stand before std::exception and the
    // catch-all.
    try {
        std::rethrow_exception(error);
    } catch (const VORNTransportError& transport) {
        return transportText(transport);
    } catch (const ChatStreamError& stream) {
        return streamText(stream);
    } catch (const VornError& other) {
        return other.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// The result points into the list, so it must not be kept over a suspension or a change of the
// turns.
AskAIConversation::Turn* AskAIConversation::turn(const QUuid& id)
{
    for (Turn& candidate : m_turns)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

void AskAIConversation::cancelStream()
{
    // Raised before the question is answered: the answer's signal may wake a waiting loop, which
    // must then find its generation outdated. An open screenshot question counts as declined.
    ++m_generation;
    m_streamTask.reset();
    if (m_screenshotQuestion)
        answerScreenshotQuestion(false);
}

void AskAIConversation::touch()
{
    m_lastActivity = QDateTime::currentDateTimeUtc();
}

void AskAIConversation::append(const QString& content, const QString& reasoning, const QUuid& id, qint64 generation)
{
    Turn* target = isCurrent(generation) ? turn(id) : nullptr;
    // Nothing is signalled for an empty piece.
    if (!target || (content.isEmpty() && reasoning.isEmpty()))
        return;
    target->answer += content;
    target->reasoning += reasoning;
    emit changed();
}

void AskAIConversation::finishRound(const QList<ChatMessage>& exchanges, const QUuid& id, qint64 generation)
{
    Turn* target = isCurrent(generation) ? turn(id) : nullptr;
    if (!target)
        return;
    // Replaces the earlier list, so the caller passes the tool messages of all finished rounds,
    // not just the newest.
    target->exchanges = exchanges;
    if (!target->answer.isEmpty() && !target->answer.endsWith(kBlankLine))
        target->answer += kBlankLine;
    // Taken after the separator is added, so the final reply does not begin with a blank line:
    // "Checking." grows from 9 to 11 code units and the reply starts at 11.
    target->replyStart = target->answer.size();
    touch();
    emit changed();
}

void AskAIConversation::finish(const QUuid& id, qint64 generation, std::exception_ptr error)
{
    Turn* target = isCurrent(generation) ? turn(id) : nullptr;
    if (!target)
        return;
    m_streamTask.reset();
    target->isStreaming = false;
    endActivities(*target);
    touch();
    // A null error means success, and only then is the reply copied. The signal comes last, so
    // listeners see the turn with its error or copy mark in place.
    if (error)
        target->error = describe(error);
    else if (m_profile && m_profile->autoCopy)
        copyReply(*target);
    emit changed();
}

qsizetype AskAIConversation::startActivity(const AskAIToolActivity& activity, const QUuid& id, qint64 generation)
{
    Turn* target = isCurrent(generation) ? turn(id) : nullptr;
    if (!target)
        return -1;
    target->activities.append(activity);
    emit changed();
    return target->activities.size() - 1;
}

void AskAIConversation::endActivity(qsizetype index, bool failed, const QUuid& id, qint64 generation)
{
    Turn* target = isCurrent(generation) ? turn(id) : nullptr;
    // Also takes the -1 that startActivity() returns for an outdated run, so the caller need not
    // test it.
    if (!target || index < 0 || index >= target->activities.size())
        return;
    target->activities[index].isRunning = false;
    target->activities[index].failed = failed;
    emit changed();
}

void AskAIConversation::askScreenshot(const QUuid& id, qint64 generation)
{
    if (!isCurrent(generation) || !turn(id))
        return;
    m_screenshotQuestion = id;
    emit changed();
}

void AskAIConversation::copyReply(const Turn& turn)
{
    const QString reply = turn.finalReply().trimmed();
    if (reply.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(reply);
    // Set only once text was really put on the clipboard; a blank reply returns before this.
    m_autoCopiedTurnID = turn.id;
}

void AskAIConversation::endActivities(Turn& turn)
{
    for (AskAIToolActivity& activity : turn.activities)
        activity.isRunning = false;
}
