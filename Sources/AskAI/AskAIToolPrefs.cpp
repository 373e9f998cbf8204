/*
 * Converts the tool switches to and from JSON under the same four keys, filling whatever cannot be
 * read from the struct's defaults.
 */
#include "AskAI/AskAIToolPrefs.h"

#include "AskAI/PrefsJson.h"

using PrefsJson::valueOr;

AskAIToolPrefs AskAIToolPrefs::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const AskAIToolPrefs defaults;
    // The values are matched by position to the members as declared. All are bools, so a swapped
    // pair would compile unnoticed.
    return {valueOr(PrefsJson::boolean(object, "enabled"), defaults.enabled),
            valueOr(PrefsJson::boolean(object, "webSearch"), defaults.webSearch),
            valueOr(PrefsJson::boolean(object, "readLinks"), defaults.readLinks),
            valueOr(PrefsJson::boolean(object, "screenCapture"), defaults.screenCapture)};
}

QJsonObject AskAIToolPrefs::toJson() const
{
    return {{QStringLiteral("enabled"), enabled},
            {QStringLiteral("webSearch"), webSearch},
            {QStringLiteral("readLinks"), readLinks},
            {QStringLiteral("screenCapture"), screenCapture}};
}
