#pragma once

#include "AskAI/ChatToolCallDelta.h"

#include <QString>

// What a streamed answer yields: a piece of the answer, a piece of the
// model's reasoning, or a tool-call fragment. The end of the stream is the
// end of the answer.
struct ChatStreamEvent {
    enum class Kind { content, reasoning, toolCall };

    Kind kind = Kind::content;
    QString text;                // content and reasoning
    ChatToolCallDelta toolCall;  // toolCall only

    bool operator==(const ChatStreamEvent&) const = default;

    static ChatStreamEvent content(QString text) { return {Kind::content, std::move(text), {}}; }
    static ChatStreamEvent reasoning(QString text) { return {Kind::reasoning, std::move(text), {}}; }
    static ChatStreamEvent fragment(ChatToolCallDelta delta) { return {Kind::toolCall, {}, std::move(delta)}; }
};
