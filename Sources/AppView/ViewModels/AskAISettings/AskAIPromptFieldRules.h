#pragma once

#include "AskAI/PromptContext.h"
#include "AskAI/PromptPlaceholder.h"

#include <QString>

#include <optional>

// The rules of the Ask AI settings' prompt editor, apart from its widgets.
namespace AskAIPromptFieldRules {

// `token` appended at the end of `text`, after one space unless the text is
// empty or already ends in white space.
QString appendingToken(const QString& text, const QString& token);

// The reset button shows while a default exists and the text differs from it.
bool showsReset(const QString& text, const std::optional<QString>& defaultText);

// Reading the clipboard never asks the user on this desktop, so the warning
// about "{clipboard}" never shows; kept as a rule so the field stays honest.
bool clipboardNeedsPermission();
bool showsClipboardWarning(const QString& text, bool needsPermission);

// The second column of the placeholder list: a description for app, model and
// clipboard (so drawing the list reads no clipboard), else the value now.
QString example(PromptPlaceholder placeholder, const PromptContext& context);

}
