#pragma once

#include <QString>

#include <optional>

// The keys a global shortcut can use, by the stored key code (the key's
// position on a US keyboard), with their X keysym, their Qt key and, for the
// named keys, the label the preferences file keeps and the name a shortcut
// shows ("Enter" for the stored "↩").
namespace HotKeyKeys {

struct Key {
    quint32 keyCode;
    quint32 keysym;
    int qtKey;
    QString label;  // named keys, as stored; empty for keys shown by their character
    QString name;   // named keys, as shown; empty for keys shown by their character
    bool isNamed() const { return !label.isEmpty(); }
    bool isFunctionKey() const { return label.startsWith(QLatin1Char('F')); }
};

std::optional<Key> byKeyCode(quint32 keyCode);
std::optional<Key> byKeysym(quint32 keysym);
std::optional<Key> byQtKey(int qtKey);

// How a stored key is written in a shortcut: a named key by its name, any
// other by its stored label.
QString displayName(quint32 keyCode, const QString& label);

// The stored modifier bits.
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;

}
