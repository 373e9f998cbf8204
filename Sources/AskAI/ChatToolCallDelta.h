#pragma once

#include <QString>

#include <optional>

// One streamed fragment of a tool call; fragments of one call share `index`
// and their `arguments` pieces are appended in order by the consumer.
struct ChatToolCallDelta {
    qint64 index = 0;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> arguments;

    bool operator==(const ChatToolCallDelta&) const = default;
};
