#include "AskAI/HotKeyCombo.h"

#include "AskAI/PrefsJson.h"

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
    return {{QStringLiteral("keyCode"), qint64(keyCode)},
            {QStringLiteral("modifiers"), qint64(modifiers)},
            {QStringLiteral("keyLabel"), keyLabel}};
}
