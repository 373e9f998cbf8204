/*
 * Turns a role into its text name and back. The reverse lookup runs the forward one over a table,
 * so both directions share one set of names.
 */
#include "AskAI/ChatMessage.h"

namespace {

// A role left out here still gets a name but is not found by it.
constexpr ChatMessage::Role kRoles[] = {ChatMessage::Role::system, ChatMessage::Role::user,
                                        ChatMessage::Role::assistant, ChatMessage::Role::tool};

}

QString ChatMessage::rawValue(Role role)
{
    switch (role) {
    case Role::system: return QStringLiteral("system");
    case Role::user: return QStringLiteral("user");
    case Role::assistant: return QStringLiteral("assistant");
    case Role::tool: return QStringLiteral("tool");
    }
    return {};
}

std::optional<ChatMessage::Role> ChatMessage::roleFromRawValue(const QString& text)
{
    for (const Role role : kRoles)
        if (rawValue(role) == text)
            return role;
    return std::nullopt;
}
