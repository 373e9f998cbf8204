#pragma once

#include "AskAI/AskAIInputCommand.h"

#include <Qt>

// What a key pressed in the Ask prompt does. Ctrl stands where the command
// key stands on other desktops; the modifiers are compared as an exact set of
// Shift, Ctrl, Alt and Meta (Caps Lock and the keypad flag do not count).
namespace AskAIInputKeys {

enum class Action {
    none,          // the field's own handling: type, move the caret, insert a line break
    command,       // hand `command` to the controller
    commitCommand, // accept a running input-method composition, then hand `command` on
    commitOnly,    // accept the composition and send nothing
    copy,
    paste,
    cut,
    selectAll,
    undo,
    redo,
};

struct Outcome {
    Action action = Action::none;
    AskAIInputCommand command = AskAIInputCommand::submit;

    bool operator==(const Outcome&) const = default;
};

struct Context {
    bool suggestionsVisible = false;
    bool sendOnEnter = false;
    bool composing = false;  // an input method holds uncommitted text
};

Outcome outcome(int key, Qt::KeyboardModifiers modifiers, const Context& context);

}
