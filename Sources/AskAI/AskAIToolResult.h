#pragma once

#include "AskAI/AskAIImage.h"

#include <QString>

#include <optional>

// The outcome of one tool call: the text the model reads as the tool's
// answer, a screenshot that follows as an image, and whether it failed.
struct AskAIToolResult {
    QString text;
    std::optional<AskAIImage> image;
    bool failed = false;
};
