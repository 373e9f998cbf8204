/*
 * Reads and writes one slash-command preset as a JSON object and derives the short preview of its
 * prompt. fromJson() accepts incomplete objects and does not judge the values, so a preset it
 * returns may have an empty command or model.
 */
#include "AskAI/AskAIPreset.h"

#include "AskAI/PrefsJson.h"
#include "Shared/UnicodeText.h"

using PrefsJson::valueOr;

namespace {

constexpr qsizetype kPreviewLength = 120;

bool isLineBreak(char32_t codePoint)
{
    switch (codePoint) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// QUuid::fromString() also accepts the form in braces, which has 38 characters; the length check
// admits just the plain 36-character form that toJson() writes.
std::optional<QUuid> uuid(const QJsonObject& object)
{
    const auto text = PrefsJson::string(object, "id");
    if (!text)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*text);
    if (id.isNull() || text->size() != 36)
        return std::nullopt;
    return id;
}

}

// Counts graphemes, not UTF-16 units, so an emoji made of several code points counts once and is
// not cut in half. "  \n Fix this\nthen that" gives "Fix this"; a prompt of nothing but white
// space gives an empty preview.
QString AskAIPreset::promptPreview() const
{
    QString preview;
    qsizetype kept = 0;
    bool started = false;
    for (const QStringView character : UnicodeText::graphemes(systemPrompt)) {
        const char32_t first = UnicodeText::firstCodePoint(character);
        // Line breaks are white space too, so leading blank lines are skipped here before the
        // break test below can end the preview.
        if (!started && QChar::isSpace(first))
            continue;
        started = true;
        if (isLineBreak(first) || kept == kPreviewLength)
            break;
        preview += character;
        ++kept;
    }
    return preview;
}

std::optional<AskAIPreset> AskAIPreset::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AskAIPreset preset;
    // Without a usable id the preset keeps the random one it was created with, so it gets a
    // different id at each read until it has been saved.
    if (const auto id = uuid(object))
        preset.id = *id;
    preset.command = valueOr(PrefsJson::string(object, "command"), QString());
    preset.model = valueOr(PrefsJson::string(object, "model"), QString());
    preset.systemPrompt = valueOr(PrefsJson::string(object, "systemPrompt"), QString());
    preset.allowThinking = valueOr(PrefsJson::boolean(object, "allowThinking"), false);
    preset.autoCopy = valueOr(PrefsJson::boolean(object, "autoCopy"), false);
    preset.tools = AskAIToolPrefs::fromJson(object.value(QStringLiteral("tools")));
    return preset;
}

QJsonObject AskAIPreset::toJson() const
{
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("command"), command},
            {QStringLiteral("model"), model},
            {QStringLiteral("systemPrompt"), systemPrompt},
            {QStringLiteral("allowThinking"), allowThinking},
            {QStringLiteral("autoCopy"), autoCopy},
            {QStringLiteral("tools"), tools.toJson()}};
}
