#pragma once

#include <QString>

#include <optional>

// The keys a global shortcut can use, by the stored key code (the key's
// position on a US keyboard), with their X keysym, their Qt key and, for the
// named keys, the label shown after the modifier symbols.
namespace HotKeyKeys {

struct Key {
    quint32 keyCode;
    quint32 keysym;
    int qtKey;
    QString label;  // named keys; empty for keys shown by their character
    bool isNamed() const { return !label.isEmpty(); }
    bool isFunctionKey() const { return label.startsWith(QLatin1Char('F')); }
};

std::optional<Key> byKeyCode(quint32 keyCode);
std::optional<Key> byKeysym(quint32 keysym);
std::optional<Key> byQtKey(int qtKey);

// The stored modifier bits.
inline constexpr quint32 command = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;
inline constexpr quint32 control = 0x1000;

}
