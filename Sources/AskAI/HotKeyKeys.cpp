/*
 * Holds the table of usable keys and searches it by stored key code, keysym or Qt key. Two
 * constant arrays, one for keys with a name and one for keys shown by their character, are joined
 * into a single list on first use. Lookups walk that list and return a copy of the first match, or
 * nothing. An empty label is what later tells a character key from a named one.
 */
#include "AskAI/HotKeyKeys.h"

#include <QList>

namespace {

// One key in its three numberings and two spellings. The label must stay as it is, since stored
// shortcuts carry it and displayName() searches by it; the name is for display only.
struct Named {
    quint32 keyCode;
    quint32 keysym;
    Qt::Key qtKey;
    const char16_t* label;  // as the preferences file keeps it
    const char16_t* name;   // as a shortcut shows it
};

constexpr Named kNamed[] = {
    {49, 0x0020, Qt::Key_Space, u"Space", u"Space"},
    {36, 0xff0d, Qt::Key_Return, u"↩", u"Enter"},
    {48, 0xff09, Qt::Key_Tab, u"⇥", u"Tab"},
    {51, 0xff08, Qt::Key_Backspace, u"⌫", u"Backspace"},
    {117, 0xffff, Qt::Key_Delete, u"⌦", u"Delete"},
    {53, 0xff1b, Qt::Key_Escape, u"⎋", u"Esc"},
    {123, 0xff51, Qt::Key_Left, u"←", u"Left"},
    {124, 0xff53, Qt::Key_Right, u"→", u"Right"},
    {126, 0xff52, Qt::Key_Up, u"↑", u"Up"},
    {125, 0xff54, Qt::Key_Down, u"↓", u"Down"},
    {115, 0xff50, Qt::Key_Home, u"↖", u"Home"},
    {119, 0xff57, Qt::Key_End, u"↘", u"End"},
    {116, 0xff55, Qt::Key_PageUp, u"⇞", u"Page Up"},
    {121, 0xff56, Qt::Key_PageDown, u"⇟", u"Page Down"},
    {122, 0xffbe, Qt::Key_F1, u"F1", u"F1"},    {120, 0xffbf, Qt::Key_F2, u"F2", u"F2"},
    {99, 0xffc0, Qt::Key_F3, u"F3", u"F3"},     {118, 0xffc1, Qt::Key_F4, u"F4", u"F4"},
    {96, 0xffc2, Qt::Key_F5, u"F5", u"F5"},     {97, 0xffc3, Qt::Key_F6, u"F6", u"F6"},
    {98, 0xffc4, Qt::Key_F7, u"F7", u"F7"},     {100, 0xffc5, Qt::Key_F8, u"F8", u"F8"},
    {101, 0xffc6, Qt::Key_F9, u"F9", u"F9"},    {109, 0xffc7, Qt::Key_F10, u"F10", u"F10"},
    {103, 0xffc8, Qt::Key_F11, u"F11", u"F11"}, {111, 0xffc9, Qt::Key_F12, u"F12", u"F12"},
    {105, 0xffca, Qt::Key_F13, u"F13", u"F13"}, {107, 0xffcb, Qt::Key_F14, u"F14", u"F14"},
    {113, 0xffcc, Qt::Key_F15, u"F15", u"F15"}, {106, 0xffcd, Qt::Key_F16, u"F16", u"F16"},
    {64, 0xffce, Qt::Key_F17, u"F17", u"F17"},  {79, 0xffcf, Qt::Key_F18, u"F18", u"F18"},
    {80, 0xffd0, Qt::Key_F19, u"F19", u"F19"},  {90, 0xffd1, Qt::Key_F20, u"F20", u"F20"},
};

// Keys shown by their character: the key code of the position and the
// unshifted character of a US layout, which is also its keysym.
struct Printable {
    // Zero is a real code here, the one of 'a', so it cannot stand for "no key".
    quint32 keyCode;
    char character;
};

constexpr Printable kPrintable[] = {
    {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},   {6, 'z'},  {7, 'x'},  {8, 'c'},
    {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'},  {16, 'y'}, {17, 't'}, {18, '1'},
    {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {24, '='},  {25, '9'}, {26, '7'}, {27, '-'},
    {28, '8'}, {29, '0'}, {30, ']'}, {31, 'o'}, {32, 'u'}, {33, '['},  {34, 'i'}, {35, 'p'}, {37, 'l'},
    {38, 'j'}, {39, '\''}, {40, 'k'}, {41, ';'}, {42, '\\'}, {43, ','}, {44, '/'}, {45, 'n'}, {46, 'm'},
    {47, '.'}, {50, '`'},
};

QList<HotKeyKeys::Key> makeKeys()
{
    QList<HotKeyKeys::Key> keys;
    for (const Named& named : kNamed)
        keys.append({named.keyCode, named.keysym, int(named.qtKey), QString::fromUtf16(named.label),
                     QString::fromUtf16(named.name)});
    for (const Printable& printable : kPrintable) {
        // Qt numbers letter keys by their upper-case character, while the keysym is the lower-case
        // one: 'a' is stored with keysym 0x61 and Qt key 0x41. Digits and punctuation are left as
        // they are by toupper. The uchar cast keeps the argument in the range toupper accepts.
        const char upper = char(std::toupper(uchar(printable.character)));
        // The empty label makes isNamed() false, so callers show such a key by the stored label
        // instead.
        keys.append({printable.keyCode, quint32(uchar(printable.character)), int(uchar(upper)), QString(), QString()});
    }
    return keys;
}

const QList<HotKeyKeys::Key>& keys()
{
    // Built on the first call and never changed afterwards, so the reference stays valid for the
    // rest of the run.
    static const QList<HotKeyKeys::Key> all = makeKeys();
    return all;
}

// A plain walk in table order; if two rows ever shared a value, the earlier one would win.
template<typename Matches>
std::optional<HotKeyKeys::Key> find(Matches matches)
{
    for (const HotKeyKeys::Key& key : keys())
        if (matches(key))
            return key;
    return std::nullopt;
}

}

std::optional<HotKeyKeys::Key> HotKeyKeys::byKeyCode(quint32 keyCode)
{
    return find([keyCode](const Key& key) { return key.keyCode == keyCode; });
}

std::optional<HotKeyKeys::Key> HotKeyKeys::byKeysym(quint32 keysym)
{
    // Letters arrive lower-case from an unshifted key; a shifted one still names the key.
    const quint32 folded = keysym >= 'A' && keysym <= 'Z' ? keysym + ('a' - 'A') : keysym;
    // 0x41 'A' is folded to 0x61 and finds the A key. Only letters are folded: the keysym of '!'
    // does not lead back to the 1 key and gives nothing, which is why callers should prefer the
    // unshifted keysym.
    return find([folded](const Key& key) { return key.keysym == folded; });
}

std::optional<HotKeyKeys::Key> HotKeyKeys::byQtKey(int qtKey)
{
    // Only the listed Qt keys match: Key_Return is found, but the keypad's Key_Enter is not.
    return find([qtKey](const Key& key) { return key.qtKey == qtKey; });
}

QString HotKeyKeys::displayName(quint32 keyCode, const QString& label)
{
    // The key the shortcut grabs is the one its code names; a label of a
    // named key under a code this table lacks is still shown by its name.
    if (const std::optional<Key> key = byKeyCode(keyCode); key && key->isNamed())
        return key->name;
    // Reached when the code is unknown or belongs to a character key. A stored "⇥" under an
    // unknown code is still shown as "Tab"; a label such as "A" matches no named key and is
    // returned unchanged.
    if (const std::optional<Key> key = find([&label](const Key& candidate) { return candidate.isNamed() && candidate.label == label; }))
        return key->name;
    return label;
}
