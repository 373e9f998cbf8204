#pragma once

#include "AskAI/ChatMessage.h"
#include "AskAI/ChatTool.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The body of one streamed chat completion request. Only written: it carries
// no sampling parameters, only what the fields below say.
struct ChatCompletionBody {
    QString model;
    QList<ChatMessage> messages;
    bool stream = true;
    std::optional<bool> enableThinking;    // "chat_template_kwargs": {"enable_thinking": ...}
    std::optional<qint64> gpuPowerLimitW;  // watts
    QList<ChatTool> tools;                 // empty: no "tools" key at all

    QJsonObject toJson() const;
    QByteArray encoded() const;

    static QJsonObject messageJson(const ChatMessage& message);
    static QJsonObject toolJson(const ChatTool& tool);
};
