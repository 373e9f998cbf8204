/*
 * Turns a stored keyword map and its list of forced names into editable rows, and rows back into
 * those two values. decode() remembers in each row the stored value and the text it was shown as;
 * encode() compares that text with the current one and converts only what was changed. stringify()
 * and coerceLiteral() translate between values and text, but not without loss, which is why the
 * stored value travels with the row.
 */
#include "AppView/Utils/ChatTemplateKwargsCodec.h"

#include "AppView/Utils/SettingsNumberText.h"

#include <QSet>

#include <cmath>

namespace {

const QString kEnableThinking = QStringLiteral("enable_thinking");
const QString kReasoningEffort = QStringLiteral("reasoning_effort");

// The text the entry's value is typed as, before any conversion.
QString typedText(const ChatTemplateKwargEntry& entry)
{
    if (entry.kind == ChatTemplateKwargEntryKind::reasoningEffort && entry.usesCustomReasoningEffort)
        return entry.reasoningEffortCustomValue;
    return entry.value;
}

AnyCodable typedValue(const ChatTemplateKwargEntry& entry)
{
    switch (entry.kind) {
    case ChatTemplateKwargEntryKind::enableThinking:
        // Only the exact text "true" gives true; anything else, an empty text included, gives
        // false.
        return entry.value == QLatin1String("true");
    case ChatTemplateKwargEntryKind::reasoningEffort:
        // A preset stays a string, while a custom effort is read as a literal: "3" becomes the
        // integer 3.
        return entry.usesCustomReasoningEffort ? ChatTemplateKwargsCodec::coerceLiteral(typedText(entry))
                                               : AnyCodable(entry.value);
    case ChatTemplateKwargEntryKind::custom:
        break;
    }
    return ChatTemplateKwargsCodec::coerceLiteral(entry.value);
}

ChatTemplateKwargEntry decoded(ChatTemplateKwargEntryKind kind, const QString& key, const AnyCodable& stored,
                               const QSet<QString>& forced)
{
    ChatTemplateKwargEntry entry;
    entry.kind = kind;
    entry.force = forced.contains(key);
    entry.storedValue = stored;
    const QString shown = ChatTemplateKwargsCodec::stringify(stored);
    switch (kind) {
    case ChatTemplateKwargEntryKind::enableThinking:
        entry.value = shown;
        break;
    case ChatTemplateKwargEntryKind::reasoningEffort: {
        const std::optional<QString> preset = stored.stringValue();
        if (preset && ChatTemplateKwargsCodec::reasoningEffortPresets().contains(*preset)) {
            entry.value = *preset;
        } else {
            // Not the stored value: typedText() passes over this field while the custom flag is
            // set, and the real text is in the custom value.
            entry.value = QStringLiteral("low");
            entry.reasoningEffortCustomValue = shown;
            entry.usesCustomReasoningEffort = true;
        }
        break;
    }
    case ChatTemplateKwargEntryKind::custom:
        entry.customKey = key;
        entry.value = shown;
        break;
    }
    // Must come after the switch, since typedText() reads the value and the custom flag set there.
    entry.storedText = typedText(entry);
    return entry;
}

}

QString ChatTemplateKwargEntry::key() const
{
    switch (kind) {
    case ChatTemplateKwargEntryKind::enableThinking:
        return kEnableThinking;
    case ChatTemplateKwargEntryKind::reasoningEffort:
        return kReasoningEffort;
    case ChatTemplateKwargEntryKind::custom:
        break;
    }
    return SettingsNumberText::trimmedBlanks(customKey);
}

const QStringList& ChatTemplateKwargsCodec::reasoningEffortPresets()
{
    static const QStringList presets{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
                                     QStringLiteral("xhigh"), QStringLiteral("max")};
    return presets;
}

ChatTemplateKwargsCodec::Encoded ChatTemplateKwargsCodec::encode(const QList<ChatTemplateKwargEntry>& entries)
{
    AnyCodable::Map kwargs;
    QStringList forced;
    for (const ChatTemplateKwargEntry& entry : entries) {
        const QString key = entry.key();
        // A custom row whose key is blank has nothing to be stored under and is left out, along
        // with its forced mark.
        if (key.isEmpty())
            continue;
        // A blank effort is left out altogether, whereas a custom row with an empty value is still
        // written as an empty string.
        if (entry.kind == ChatTemplateKwargEntryKind::reasoningEffort
            && SettingsNumberText::trimmedBlanks(typedText(entry)).isEmpty())
            continue;
        // The string "42" is shown as 42. Left alone, it goes back as that string; changed to 43,
        // it becomes the integer 43.
        const bool untouched = entry.storedValue && typedText(entry) == entry.storedText;
        // When two rows have the same key, the later one replaces the value of the earlier.
        kwargs.insert(key, untouched ? *entry.storedValue : typedValue(entry));
        if (entry.force)
            forced.append(key);
    }
    Encoded result;
    if (!kwargs.isEmpty())
        result.kwargs = kwargs;
    if (!forced.isEmpty())
        result.forced = forced;
    return result;
}

QList<ChatTemplateKwargEntry> ChatTemplateKwargsCodec::decode(const std::optional<AnyCodable::Map>& kwargs,
                                                              const std::optional<QStringList>& forced)
{
    QList<ChatTemplateKwargEntry> entries;
    // Without values there are no rows, even if names are forced; forcedWithoutValue() reports
    // those names.
    if (!kwargs || kwargs->isEmpty())
        return entries;
    const QStringList forcedNames = forced.value_or(QStringList());
    const QSet<QString> forcedSet(forcedNames.cbegin(), forcedNames.cend());
    // The two known keys come first, in this fixed order, wherever they stand in the map; the loop
    // below skips them so that they do not appear twice.
    if (kwargs->contains(kEnableThinking))
        entries.append(decoded(ChatTemplateKwargEntryKind::enableThinking, kEnableThinking,
                               kwargs->value(kEnableThinking), forcedSet));
    if (kwargs->contains(kReasoningEffort))
        entries.append(decoded(ChatTemplateKwargEntryKind::reasoningEffort, kReasoningEffort,
                               kwargs->value(kReasoningEffort), forcedSet));
    // QMap iterates its keys in ascending order.
    for (auto it = kwargs->cbegin(); it != kwargs->cend(); ++it) {
        if (it.key() != kEnableThinking && it.key() != kReasoningEffort)
            entries.append(decoded(ChatTemplateKwargEntryKind::custom, it.key(), it.value(), forcedSet));
    }
    return entries;
}

QStringList ChatTemplateKwargsCodec::forcedWithoutValue(const std::optional<AnyCodable::Map>& kwargs,
                                                        const std::optional<QStringList>& forced)
{
    QStringList orphans;
    for (const QString& name : forced.value_or(QStringList())) {
        if (!kwargs || !kwargs->contains(name))
            orphans.append(name);
    }
    return orphans;
}

AnyCodable ChatTemplateKwargsCodec::coerceLiteral(const QString& text)
{
    const QString trimmed = SettingsNumberText::trimmedBlanks(text);
    if (trimmed == QLatin1String("true"))
        return true;
    if (trimmed == QLatin1String("false"))
        return false;
    if (const std::optional<double> number = SettingsNumberText::finiteNumber(trimmed)) {
        // The spelling decides the type: "42" becomes an integer, but "42.0" and "1e3" stay real
        // numbers.
        if (trimmed.contains(QLatin1Char('.')) || trimmed.contains(QLatin1Char('e'))
            || trimmed.contains(QLatin1Char('E')))
            return *number;
        if (const std::optional<qint64> integer = SettingsNumberText::wholeNumber(trimmed))
            return *integer;
        // Reached when the text is a finite number that wholeNumber() does not accept; it is then
        // kept as a real number.
        return *number;
    }
    // Returns the text untrimmed, so blanks around an ordinary string are kept.
    return text;
}

QString ChatTemplateKwargsCodec::stringify(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::string:
        return *value.stringValue();
    case AnyCodable::Kind::boolean:
        return *value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case AnyCodable::Kind::integer:
        return QString::number(*value.integerValue());
    case AnyCodable::Kind::floating: {
        const double number = *value.floatValue();
        // A whole number is shown without a fraction, 2.0 as "2". Below 1e15 the conversion to
        // qint64 is exact and cannot overflow; NaN and infinity fail the test.
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return SettingsNumberText::shortestDecimal(number);
    }
    case AnyCodable::Kind::null:
    case AnyCodable::Kind::array:
    case AnyCodable::Kind::map:
        break;
    }
    return QString();
}
