#pragma once

#include "Shared/ReloadKeepingEdits.h"

#include <QFocusEvent>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// What keeps a reload from rewriting a field the user is typing in, and lets
// every other value through. Only a reload that follows the user's own save
// (see ReloadKeepingEdits) is held back while the user edits the field and
// typed in it since editing began; when editing ends, the held value is shown
// unless the user typed again meanwhile (their own text wins). The same value
// sent again later stays held too. Any other value is the program's own (a
// clear after a start, a picked result, a reset, an apply): it shows at once,
// ends the hold and puts the caret at its end, so the next key extends it.
//
// Editing ends when the focus moves to another control of the same window (Tab,
// a click elsewhere). A switch to another window or a popup (a context menu)
// takes the keys only for a moment: the field stays its window's focus widget,
// the user comes back and types on, so the hold goes on.
class TypingHold {
public:
    // How a caller's value is to be shown.
    enum class Showing {
        no,            // it is what the field shows, or it is held back
        keepingCaret,  // a reload's value: the caret and selection stay where they were
        caretAtEnd,    // the program's own value
    };

    // The user typed in the field.
    void typed(const QWidget& field)
    {
        held.reset();
        typedSinceFocus = editing(field);
    }
    // A caller's value arrives while the field shows `shown`.
    Showing admit(const QString& text, const QString& shown, const QWidget& field)
    {
        const bool reload = ReloadKeepingEdits::active();
        if (text == shown) {
            held.reset();
            return Showing::no;
        }
        if ((reload || held == text) && typedSinceFocus && editing(field)) {
            held = text;
            return Showing::no;
        }
        held.reset();
        typedSinceFocus = false;
        return reload ? Showing::keepingCaret : Showing::caretAtEnd;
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
