/*
 * Moves a shortcut between its forms: the JSON of the preferences, the text shown to the user, and
 * a key press from Qt. A key press is first matched to a known key, its Qt modifiers are mapped to
 * the stored bits, and fromKey() then decides whether the pair may be a shortcut and gives it its
 * label. Failures on the way come back as nothing.
 */
#include "AskAI/HotKeyCombo.h"

#include "AskAI/PrefsJson.h"
#include "AskAI/X11Keyboard.h"

#include <QKeyEvent>
#include <QStringList>

std::optional<HotKeyCombo> HotKeyCombo::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto keyCode = PrefsJson::uint32(object, "keyCode");
    const auto modifiers = PrefsJson::uint32(object, "modifiers");
    const auto keyLabel = PrefsJson::string(object, "keyLabel");
    if (!value.isObject() || !keyCode || !modifiers || !keyLabel)
        return std::nullopt;
    return HotKeyCombo{*keyCode, *modifiers, *keyLabel};
}

QJsonObject HotKeyCombo::toJson() const
{
    // JSON values have no unsigned integer type, and qint64 holds every quint32 without loss.
    return {{QStringLiteral("keyCode"), qint64(keyCode)},
            {QStringLiteral("modifiers"), qint64(modifiers)},
            {QStringLiteral("keyLabel"), keyLabel}};
}

QString HotKeyCombo::displayString() const
{
    QStringList parts;
    if (modifiers & HotKeyKeys::control)
        parts << QStringLiteral("Ctrl");
    if (modifiers & HotKeyKeys::option)
        parts << QStringLiteral("Alt");
    if (modifiers & HotKeyKeys::shift)
        parts << QStringLiteral("Shift");
    if (modifiers & HotKeyKeys::command)
        parts << QStringLiteral("Super");
    parts << HotKeyKeys::displayName(keyCode, keyLabel);
    return parts.join(QLatin1Char('+'));
}

quint32 HotKeyCombo::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    quint32 mask = 0;
    if (modifiers & Qt::MetaModifier)
        mask |= HotKeyKeys::command;
    if (modifiers & Qt::AltModifier)
        mask |= HotKeyKeys::option;
    if (modifiers & Qt::ControlModifier)
        mask |= HotKeyKeys::control;
    if (modifiers & Qt::ShiftModifier)
        mask |= HotKeyKeys::shift;
    return mask;
}

std::optional<HotKeyCombo> HotKeyCombo::fromKey(const HotKeyKeys::Key& key, quint32 modifiers)
{
    // Shift alone is not enough except with a function key: Shift+F5 passes and Shift+Tab does
    // not. Super alone is enough for a named key but not for a character key, so Super+Tab passes
    // and Super+A does not.
    const bool accepted = key.isNamed()
        ? (modifiers & (HotKeyKeys::command | HotKeyKeys::option | HotKeyKeys::control)) || key.isFunctionKey()
        : (modifiers & (HotKeyKeys::option | HotKeyKeys::control));
    if (!accepted)
        return std::nullopt;
    // The keysym of a character key is its character code: 0x61 is 'a' and gives the label "A".
    const QString label = key.isNamed() ? key.label : QString(QChar(char16_t(key.keysym))).trimmed().toUpper();
    if (label.isEmpty())
        return std::nullopt;
    return HotKeyCombo{key.keyCode, modifiers, label};
}

std::optional<HotKeyCombo> HotKeyCombo::fromKeyEvent(const QKeyEvent& event)
{
    // The key by its scan code where X tells its unshifted keysym, so that
    // shift+1 is still the 1 key; else by the keysym or the Qt key.
    std::optional<quint32> keysym = X11Keyboard::keysymOf(event.nativeScanCode());
    if (!keysym && event.nativeVirtualKey())
        keysym = event.nativeVirtualKey();
    // The Qt key is used only when no keysym is known. A known keysym that the table lacks ends as
    // nothing, without a second try.
    const std::optional<HotKeyKeys::Key> key =
        keysym ? HotKeyKeys::byKeysym(*keysym) : HotKeyKeys::byQtKey(event.key());
    if (!key)
        return std::nullopt;
    return fromKey(*key, modifiersOf(event.modifiers()));
}
