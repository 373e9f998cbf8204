#pragma once

#include "AskAI/AskAIImage.h"
#include "AskAI/AskAIProfile.h"
#include "AskAI/AskAIToolActivity.h"
#include "AskAI/ChatMessage.h"
#include "AskAI/ChatTool.h"
#include "AskAI/PromptContext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <exception>
#include <memory>
#include <optional>

class AskAIToolRunning;
class ChatStreaming;

// The Ask AI transcript: one conversation of turns, the profile it began
// with, and the operations that ask, stop and clear. Main thread only.
//
// Every answer runs under a generation; `send`, `stop`, `reset` and `begin`
// raise it, and a result of an older generation is dropped, so a stopped or
// abandoned turn is never written again. Turns are looked up by id after
// every suspension, never by index.
class AskAIConversation : public QObject {
    Q_OBJECT
public:
    struct Turn {
        QUuid id;
        QString question;
        QList<AskAIImage> images;
        QString answer;     // all rounds' content, rounds separated by a blank line
        QString reasoning;  // all rounds' reasoning
        std::optional<QString> error;
        bool isStreaming = true;
        bool wasStopped = false;
        QList<AskAIToolActivity> activities;
        QList<ChatMessage> exchanges;  // tool messages of the finished rounds
        // Code units of `answer` before the final reply: what the rounds
        // before it ended with, however their text arrived.
        qsizetype replyStart = 0;

        bool operator==(const Turn&) const = default;

        QString finalReply() const;
    };

    // A turn has at most this many requests; the last offers no tools.
    static constexpr int maxRequests = 5;
    static constexpr auto flushInterval = std::chrono::milliseconds(50);

    explicit AskAIConversation(QObject* parent = nullptr);
    ~AskAIConversation() override;

    const QList<Turn>& turns() const { return m_turns; }
    const std::optional<AskAIProfile>& profile() const { return m_profile; }
    const std::optional<QString>& command() const { return m_command; }
    const QDateTime& lastActivity() const { return m_lastActivity; }
    const std::optional<QUuid>& autoCopiedTurnID() const { return m_autoCopiedTurnID; }
    qint64 generation() const { return m_generation; }
    bool isStreaming() const;
    std::optional<QString> lastAnswer() const;

    void begin(AskAIProfile profile, std::optional<QString> command, PromptContext context);
    void updateProfile(AskAIProfile profile, PromptContext context);
    void reset();
    void stop();

    // Asks a question; false when there is no profile or an answer is still
    // running. The answer arrives through the turn.
    bool send(QString question, QList<AskAIImage> images, std::optional<qint64> gpuPowerLimitW, QList<ChatTool> tools,
              std::shared_ptr<const ChatStreaming> streamer, std::shared_ptr<const AskAIToolRunning> runner);

    // A screenshot asked for after web text reached the model waits for the
    // user: the turn that waits, and the user's answer.
    const std::optional<QUuid>& screenshotQuestion() const { return m_screenshotQuestion; }
    void answerScreenshotQuestion(bool allowed);

    static QList<ChatMessage> messages(const AskAIProfile& profile, const QList<Turn>& history,
                                       const QString& question, const QList<AskAIImage>& images);
    static QString describe(std::exception_ptr error);

signals:
    void changed();
    void screenshotAnswered(bool allowed);

private:
    friend class AskAISendLoop;

    Turn* turn(const QUuid& id);
    bool isCurrent(qint64 generation) const { return generation == m_generation; }
    void cancelStream();
    void touch();
    void append(const QString& content, const QString& reasoning, const QUuid& id, qint64 generation);
    void finishRound(const QList<ChatMessage>& exchanges, const QUuid& id, qint64 generation);
    void finish(const QUuid& id, qint64 generation, std::exception_ptr error);
    // Adds a running activity; its position, or -1.
    qsizetype startActivity(const AskAIToolActivity& activity, const QUuid& id, qint64 generation);
    void endActivity(qsizetype index, bool failed, const QUuid& id, qint64 generation);
    void askScreenshot(const QUuid& id, qint64 generation);
    void copyReply(const Turn& turn);
    static void endActivities(Turn& turn);

    QList<Turn> m_turns;
    std::optional<AskAIProfile> m_profile;
    std::optional<QString> m_command;
    QDateTime m_lastActivity;
    std::optional<QUuid> m_autoCopiedTurnID;
    std::optional<QUuid> m_screenshotQuestion;
    std::optional<QCoro::Task<>> m_streamTask;
    qint64 m_generation = 0;
    QString m_promptTemplate;
};
