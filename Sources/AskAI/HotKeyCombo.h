#pragma once

#include "AskAI/HotKeyKeys.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QKeyEvent;

// A global shortcut as the preferences file keeps it: the key's position code,
// the modifier mask (256 Command, 512 Shift, 2048 Option, 4096 Control) and
// the key's label. The file keeps this form so it stays readable by every
// version of the application; only the display speaks the desktop's words
// (Command is the Super key, Option is Alt).
struct HotKeyCombo {
    quint32 keyCode = 49;
    quint32 modifiers = 6144;
    QString keyLabel = QStringLiteral("Space");

    bool operator==(const HotKeyCombo&) const = default;

    // Alt+Space opens the window menu on GNOME, KDE, Xfce and openbox (which
    // holds its grab), so Ask AI starts on Ctrl+Alt+Space: key code 49,
    // modifiers 6144 (Control 4096 + Option 2048), label "Space". Talk AI's
    // Shift+Alt+Space is free on those desktops and stays.
    static HotKeyCombo askDefault() { return {49, 6144, QStringLiteral("Space")}; }
    static HotKeyCombo talkDefault() { return {49, 2560, QStringLiteral("Space")}; }

    // All three members with their kinds, or nothing.
    static std::optional<HotKeyCombo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    // The modifier names and the key's name joined with "+", the modifiers in
    // the order Ctrl, Alt, Shift, Super: "Alt+Space", "Ctrl+Shift+Enter".
    QString displayString() const;

    // A key press as a global shortcut, or nothing when it makes no
    // acceptable one: named keys need control, option or command (function
    // keys need nothing), other keys need control or option.
    static std::optional<HotKeyCombo> fromKeyEvent(const QKeyEvent& event);
    static std::optional<HotKeyCombo> fromKey(const HotKeyKeys::Key& key, quint32 modifiers);
    static quint32 modifiersOf(Qt::KeyboardModifiers modifiers);
};
