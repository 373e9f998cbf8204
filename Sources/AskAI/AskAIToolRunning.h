#pragma once

#include "AskAI/AskAIToolResult.h"
#include "AskAI/ChatToolCall.h"

#include <QCoroTask>

// Runs the tool calls of a model's answer. Never throws: every failure is a
// result the model can read.
class AskAIToolRunning {
public:
    virtual ~AskAIToolRunning() = default;
    virtual QCoro::Task<AskAIToolResult> run(ChatToolCall call) const = 0;
};
