#pragma once

#include "AskAI/AskAIConversation.h"
#include "AskAI/AskAIToolRunning.h"
#include "AskAI/ChatStreaming.h"

#include <QPointer>

// The task that answers one question: up to five requests, the tool calls
// between them, and the end of the turn. It holds the conversation weakly
// and writes only through its guarded operations.
class AskAISendLoop {
public:
    // What the task keeps for the whole turn.
    struct Run {
        AskAIProfile profile;
        QList<ChatMessage> messages;
        std::optional<qint64> gpuPowerLimitW;
        QList<ChatTool> tools;
        std::shared_ptr<const ChatStreaming> streamer;
        std::shared_ptr<const AskAIToolRunning> runner;
        QUuid turn;
        qint64 generation = 0;
    };

    static QCoro::Task<> answer(QPointer<AskAIConversation> conversation, Run run);

    // A fresh "call_" id: 8 lowercase hexadecimal digits of a random UUID.
    static QString syntheticCallID();

private:
    struct Round {
        QString text;
        QList<ChatToolCall> calls;
        bool stale = false;  // stopped, reset or gone while streaming
        bool heard = false;  // some text, reasoning or tool call came
    };
    struct Tools {
        QList<ChatMessage> messages;
        bool stale = false;
    };
    // Per turn: a screenshot after web text reached the model needs the user's yes.
    struct Guard {
        bool webResultArrived = false;
        std::optional<bool> screenshotAllowed;
    };

    static ChatCompletionBody body(const Run& run, const QList<ChatMessage>& exchanges, int round);
    static QCoro::Task<Round> streamRound(QPointer<AskAIConversation> conversation, const Run& run,
                                          ChatCompletionBody body);
    static QCoro::Task<Tools> runTools(QPointer<AskAIConversation> conversation, const Run& run, Round round,
                                       Guard& guard);
    static QCoro::Task<bool> screenshotAllowed(QPointer<AskAIConversation> conversation, const Run& run,
                                               Guard& guard);
    static bool isStale(const QPointer<AskAIConversation>& conversation, const Run& run);
};
