#pragma once

#include "Net/DTO/AnyCodable.h"

#include <QString>
#include <QUuid>

#include <optional>

enum class ChatTemplateKwargEntryKind { enableThinking, reasoningEffort, custom };

// One editable chat-template keyword argument of a model's settings.
struct ChatTemplateKwargEntry {
    QUuid id = QUuid::createUuid();
    ChatTemplateKwargEntryKind kind = ChatTemplateKwargEntryKind::custom;
    QString customKey;
    QString value;
    QString reasoningEffortCustomValue;
    bool usesCustomReasoningEffort = false;
    bool force = false;

    // What the server stored for this entry, when it came from a load, and the
    // text it was shown as: while the entry still shows that text it is written
    // back as stored, so a nested value or the string "42" survives a save of
    // settings that nobody touched.
    std::optional<AnyCodable> storedValue;
    QString storedText;

    // "enable_thinking", "reasoning_effort" or the custom key trimmed of blanks.
    QString key() const;

    bool operator==(const ChatTemplateKwargEntry&) const = default;
};
