/*
 * Maps a key press and the prompt's state to an outcome, without side effects; the caller carries
 * the outcome out. Combinations with Ctrl are settled first and never reach the later rules, then
 * come Escape, Return and the keys that move through the suggestions. An outcome with no action
 * leaves the key to the field.
 */
#include "AskAI/AskAIInputKeys.h"

namespace AskAIInputKeys {

namespace {

constexpr Qt::KeyboardModifiers counted = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Outcome command(AskAIInputCommand which) { return {Action::command, which}; }

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Combinations with Ctrl, tried first.
Outcome withControl(int key, Qt::KeyboardModifiers modifiers)
{
    // Compared as a whole set, so Ctrl+Alt+C or Ctrl+Meta+C is no copy.
    if (modifiers == Qt::ControlModifier) {
        // Submits whatever `sendOnEnter` says and even while suggestions are visible, since the
        // context is not consulted here.
        if (isReturn(key))
            return {Action::commitCommand, AskAIInputCommand::submit};
        switch (key) {
        case Qt::Key_Period: return command(AskAIInputCommand::stop);
        case Qt::Key_N: return command(AskAIInputCommand::newConversation);
        // The command member keeps its default, `submit`, in outcomes like this one; it has
        // meaning only with `command` and `commitCommand`.
        case Qt::Key_C: return {Action::copy};
        case Qt::Key_V: return {Action::paste};
        case Qt::Key_X: return {Action::cut};
        case Qt::Key_A: return {Action::selectAll};
        case Qt::Key_Z: return {Action::undo};
        default: return {};
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // Ctrl+Shift+Return is no submit: it matches nothing here.
        if (key == Qt::Key_C)
            return command(AskAIInputCommand::copyLastAnswer);
        if (key == Qt::Key_Z)
            return {Action::redo};
    }
    return {};
}

}

Outcome outcome(int key, Qt::KeyboardModifiers pressed, const Context& context)
{
    const Qt::KeyboardModifiers modifiers = pressed & counted;
    if (modifiers & Qt::ControlModifier)
        return withControl(key, modifiers);
    // Tested before the modifiers are, so Shift+Escape also counts, while Ctrl+Escape has already
    // left above.
    if (key == Qt::Key_Escape)
        return command(AskAIInputCommand::escape);
    const bool plain = modifiers == Qt::NoModifier;
    if (isReturn(key) && (plain || modifiers == Qt::ShiftModifier)) {
        // Comes before the `sendOnEnter` test, so Return and Shift+Return accept a suggestion even
        // where they would otherwise break the line.
        if (context.suggestionsVisible)
            return command(AskAIInputCommand::acceptSuggestion);
        if (!context.sendOnEnter || !plain)
            return {};  // a line break
        // The Return that accepts a composition never sends it.
        if (context.composing)
            return {Action::commitOnly};
        return command(AskAIInputCommand::submit);
    }
    // Without visible suggestions, Tab and the arrows keep their usual meaning in the field.
    if (!plain || !context.suggestionsVisible)
        return {};
    switch (key) {
    case Qt::Key_Tab: return command(AskAIInputCommand::acceptSuggestion);
    case Qt::Key_Up: return command(AskAIInputCommand::suggestionUp);
    case Qt::Key_Down: return command(AskAIInputCommand::suggestionDown);
    default: return {};
    }
}

}
