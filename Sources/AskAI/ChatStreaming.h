#pragma once

#include "AskAI/ChatCompletionBody.h"
#include "AskAI/ChatStreamEvent.h"

#include <QCoroAsyncGenerator>

// What the conversation streams an answer through. The generator ends at the
// end of the answer or throws its failure; letting go of it stops the answer.
class ChatStreaming {
public:
    virtual ~ChatStreaming() = default;
    virtual QCoro::AsyncGenerator<ChatStreamEvent> stream(ChatCompletionBody body) const = 0;
};
