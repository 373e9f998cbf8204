/*
 * Small stateless decisions for the prompt editor, each worked out from its arguments alone, so
 * widgets can call them on every redraw. The clipboard permission is passed into the warning rule
 * instead of being looked up there.
 */
#include "AppView/ViewModels/AskAISettings/AskAIPromptFieldRules.h"

#include "AskAI/PromptPlaceholders.h"
#include "Shared/Localized.h"

namespace AskAIPromptFieldRules {

QString appendingToken(const QString& text, const QString& token)
{
    // Keeps a token from sticking to the word before it: "Use" plus "{app}" gives "Use {app}",
    // while "Use " gets no second space.
    if (text.isEmpty() || text.back().isSpace())
        return text + token;
    return text + u' ' + token;
}

bool showsReset(const QString& text, const std::optional<QString>& defaultText)
{
    // An empty text still differs from a non-empty default, so a cleared field can be reset.
    return defaultText && text != *defaultText;
}

bool clipboardNeedsPermission()
{
    return false;
}

bool showsClipboardWarning(const QString& text, bool needsPermission)
{
    return needsPermission && text.contains(QStringLiteral("{clipboard}"));
}

QString example(PromptPlaceholder placeholder, const PromptContext& context)
{
    switch (placeholder) {
    case PromptPlaceholder::app:
        return localized("askai.placeholders.app", "The app in front when Ask AI opens",
                         "Description of the {app} prompt placeholder");
    case PromptPlaceholder::model:
        return localized("askai.placeholders.model", "The model that answers",
                         "Description of the {model} prompt placeholder");
    case PromptPlaceholder::clipboard:
        return localized("askai.placeholders.clipboard", "Text on the clipboard, up to 4,000 characters",
                         "Description of the {clipboard} prompt placeholder");
    // Placeholders without a description of their own show their current value, taken from the
    // context.
    default:
        return PromptPlaceholders::value(placeholder, context);
    }
}

}
