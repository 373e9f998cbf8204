#pragma once

// What the prompt field's keys ask of the Ask AI controller.
enum class AskAIInputCommand {
    submit,
    stop,
    newConversation,
    copyLastAnswer,
    escape,
    suggestionUp,
    suggestionDown,
    acceptSuggestion,
};
