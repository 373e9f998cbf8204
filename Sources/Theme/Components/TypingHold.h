#pragma once

#include <QString>

#include <optional>

// What keeps a reload from rewriting a field the user is typing in: while the
// field has focus and was typed in since it got it, a caller's value is held
// back; when the focus leaves, the held value is shown unless the user typed
// again meanwhile (their own text wins).
class TypingHold {
public:
    // The user typed in the field.
    void typed(bool fieldHasFocus)
    {
        held.reset();
        typedSinceFocus = fieldHasFocus;
    }
    // A caller's value arrives: true when it may be shown now, false when it is held back.
    bool admit(const QString& text, bool fieldHasFocus)
    {
        if (fieldHasFocus && typedSinceFocus) {
            held = text;
            return false;
        }
        held.reset();
        return true;
    }
    // The value was set by the field itself (a step): nothing held stands.
    void drop() { held.reset(); }
    // The focus left the field: the value to show now, if one was held back.
    std::optional<QString> focusLost()
    {
        typedSinceFocus = false;
        return std::exchange(held, std::nullopt);
    }

private:
    std::optional<QString> held;
    bool typedSinceFocus = false;
};
