#pragma once

#include "AskAI/ChatToolCall.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One message of a conversation's history.
struct ChatMessage {
    enum class Role { system, user, assistant, tool };

    Role role = Role::user;
    QString content;
    QStringList imageURLs;          // data URLs of attached JPEG images
    QList<ChatToolCall> toolCalls;  // the calls an assistant message asked for
    std::optional<QString> toolCallID;  // a tool result: the call it answers

    bool operator==(const ChatMessage&) const = default;

    static QString rawValue(Role role);
    static std::optional<Role> roleFromRawValue(const QString& text);
};
