#pragma once

#include "AskAI/AskAIProfile.h"

#include <QString>

#include <optional>

// A question ready to go: the profile it runs with, the slash command that
// chose it (if any), its text, and whether it begins a new conversation.
struct AskAIPendingSend {
    AskAIProfile profile;
    std::optional<QString> command;
    QString text;
    bool startsConversation = false;

    bool operator==(const AskAIPendingSend&) const = default;
};
