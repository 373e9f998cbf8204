#pragma once

#include <QFocusEvent>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// What keeps a reload from rewriting a field the user is typing in: while the
// user edits the field and typed in it since editing began, a caller's value
// is held back; when editing ends, the held value is shown unless the user
// typed again meanwhile (their own text wins).
//
// Editing ends when the focus moves to another control of the same window (Tab,
// a click elsewhere). A switch to another window or a popup (a context menu)
// takes the keys only for a moment: the field stays its window's focus widget,
// the user comes back and types on, so the hold goes on.
class TypingHold {
public:
    // The user typed in the field.
    void typed(const QWidget& field)
    {
        held.reset();
        typedSinceFocus = editing(field);
    }
    // A caller's value arrives: true when it may be shown now, false when it is held back.
    bool admit(const QString& text, const QWidget& field)
    {
        if (typedSinceFocus && editing(field)) {
            held = text;
            return false;
        }
        held.reset();
        typedSinceFocus = false;
        return true;
    }
    // The value was set by the field itself (a step): nothing held stands.
    void drop() { held.reset(); }
    // The focus left the field: the value to show now, if one was held back
    // and the focus went to another control for good.
    std::optional<QString> focusLost(const QFocusEvent& event)
    {
        if (!endsEditing(event))
            return std::nullopt;
        typedSinceFocus = false;
        return std::exchange(held, std::nullopt);
    }

    // Whether a focus-out ends editing (see above).
    static bool endsEditing(const QFocusEvent& event)
    {
        return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
    }
    // The field has the keys, or gets them back when its window is active again.
    static bool editing(const QWidget& field)
    {
        return field.hasFocus() || (field.isVisible() && field.window()->focusWidget() == &field);
    }

private:
    std::optional<QString> held;
    bool typedSinceFocus = false;
};
