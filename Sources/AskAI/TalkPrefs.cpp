/*
 * Reads and writes the voice assistant's preferences as JSON and composes the instructions of a
 * voice session. Reading starts from a default TalkPrefs and falls back to its values through
 * valueOr(), so settings that lack a field still load. The keys in fromJson() and toJson() must
 * match, or a saved choice is lost at the next read.
 */
#include "AskAI/TalkPrefs.h"

#include "AskAI/PrefsJson.h"
#include "AskAI/PromptPlaceholders.h"

#include <QStringList>

#include <algorithm>

using PrefsJson::valueOr;

namespace {

// The map is read as a whole: one value that is not text drops all of it.
QMap<QString, QString> textMap(const QJsonValue& value)
{
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QJsonObject textObject(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

}

QString TalkPrefs::defaultSystemPrompt()
{
    // The placeholders are stored as they stand and expanded in instructions(), so a saved prompt
    // does not freeze a date.
    return QStringLiteral("Current date and time: {weekday}, {datetime} ({timezone}).");
}

QString TalkPrefs::instructions(const QString& modelDefault, const PromptContext& context) const
{
    // The test is for an entry, not for text: an empty entry still replaces the model's default
    // and so removes that part.
    const QString modelPart = modelPrompts.contains(model) ? modelPrompts.value(model) : modelDefault;
    QStringList parts;
    for (const QString& part : {modelPart, systemPrompt}) {
        const QString expanded = PromptPlaceholders::expand(part, context).trimmed();
        // Tested after expanding and trimming, so a part that comes out blank adds no stray
        // separator.
        if (!expanded.isEmpty())
            parts.append(expanded);
    }
    return parts.join(QStringLiteral("\n\n"));
}

TalkPrefs TalkPrefs::fromJson(const QJsonValue& value)
{
    TalkPrefs talk;
    if (!value.isObject())
        return talk;
    const QJsonObject object = value.toObject();
    talk.enabled = valueOr(PrefsJson::boolean(object, "enabled"), talk.enabled);
    talk.hotKey = valueOr(HotKeyCombo::fromJson(object.value(QStringLiteral("hotKey"))), talk.hotKey);
    talk.model = valueOr(PrefsJson::string(object, "model"), talk.model);
    talk.systemPrompt = valueOr(PrefsJson::string(object, "systemPrompt"), talk.systemPrompt);
    // A missing or non-object value reads as an empty object and gives an empty map, which is also
    // the default.
    talk.modelPrompts = textMap(object.value(QStringLiteral("modelPrompts")));
    talk.voice = valueOr(PrefsJson::string(object, "voice"), talk.voice);
    // A speed outside the range moves to the nearer limit: 3.0 becomes 2.0 and 0.2 becomes 0.5. A
    // speed within it that speechSpeeds() does not list, such as 0.7, is kept.
    talk.speechSpeed = std::clamp(valueOr(PrefsJson::number(object, "speechSpeed"), talk.speechSpeed), 0.5, 2.0);
    talk.gpuPowerLimitEnabled = valueOr(PrefsJson::boolean(object, "gpuPowerLimitEnabled"), talk.gpuPowerLimitEnabled);
    talk.gpuPowerLimitWatts = valueOr(PrefsJson::int64(object, "gpuPowerLimitWatts"), talk.gpuPowerLimitWatts);
    talk.tools = AskAIToolPrefs::fromJson(object.value(QStringLiteral("tools")));
    return talk;
}

QJsonObject TalkPrefs::toJson() const
{
    return {{QStringLiteral("enabled"), enabled},
            {QStringLiteral("hotKey"), hotKey.toJson()},
            {QStringLiteral("model"), model},
            {QStringLiteral("systemPrompt"), systemPrompt},
            {QStringLiteral("modelPrompts"), textObject(modelPrompts)},
            {QStringLiteral("voice"), voice},
            {QStringLiteral("speechSpeed"), PrefsJson::finite(speechSpeed, "talk.speechSpeed")},
            {QStringLiteral("gpuPowerLimitEnabled"), gpuPowerLimitEnabled},
            {QStringLiteral("gpuPowerLimitWatts"), gpuPowerLimitWatts},
            {QStringLiteral("tools"), tools.toJson()}};
}
