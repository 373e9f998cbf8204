#pragma once

#include "AskAI/PromptContext.h"
#include "AskAI/PromptPlaceholder.h"

#include <QString>

namespace PromptPlaceholders {

// The value of one placeholder; reads the clipboard only for `clipboard`.
QString value(PromptPlaceholder placeholder, const PromptContext& context);

// `text` with every token of the nine placeholders replaced, in their order;
// a value is computed only when its token occurs.
QString expand(const QString& text, const PromptContext& context);

}
