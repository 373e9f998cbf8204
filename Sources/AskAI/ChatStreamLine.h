#pragma once

#include "AskAI/ChatStreamEvent.h"
#include "AskAI/ChatToolCallDelta.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The meaning of one line of a streamed chat answer (server-sent events).
// A pure function of the line: fragments are merged by the consumer.
struct ChatStreamLine {
    enum class Kind {
        delta,      // answer and/or reasoning text
        toolCalls,  // tool-call fragments (with any text the same chunk carried)
        ignore,     // nothing for the caller
        done,       // the end marker
    };

    Kind kind = Kind::ignore;
    QString content;
    QString reasoning;
    QList<ChatToolCallDelta> toolCalls;

    bool operator==(const ChatStreamLine&) const = default;

    // `line` is UTF-8 without its terminator (one trailing CR is dropped).
    // Throws ChatStreamError::server for a chunk with an error object.
    static ChatStreamLine parse(QByteArrayView line);

    // The message of a failed request's body: {"error": {"message": ...}},
    // else {"detail": "..."}; nothing for any other body.
    static std::optional<QString> errorMessage(const QByteArray& body);

    // Appends what the consumer receives for this line, in order: reasoning,
    // then content, then the tool-call fragments. Servers that put text and
    // tool calls in one chunk lose nothing.
    void appendEvents(QList<ChatStreamEvent>& events) const;
};
