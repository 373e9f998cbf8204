#pragma once

#include <QString>

// One complete tool call: the id its result must echo, the tool's name and
// the arguments as the text of one JSON object.
struct ChatToolCall {
    QString id;
    QString name;
    QString arguments;

    bool operator==(const ChatToolCall&) const = default;
};
