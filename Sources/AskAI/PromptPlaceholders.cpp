/*
 * Replaces tokens such as {date} in a prompt with values taken from a PromptContext. Expansion
 * walks the placeholder list, builds each token from its raw value and works on the text left by
 * the step before, so the order of that list affects the result.
 */
#include "AskAI/PromptPlaceholders.h"

#include "Shared/UnicodeText.h"

#include <QLocale>

namespace PromptPlaceholders {

namespace {

constexpr qsizetype kClipboardLimit = 4000;

QString format(const PromptContext& context, const QString& pattern)
{
    // English names and Western digits whatever the user's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(context.now.toTimeZone(context.timeZone), pattern);
}

QString offset(const PromptContext& context)
{
    // Asked for the context's own moment, so the offset follows daylight saving time on that date.
    const int seconds = context.timeZone.offsetFromUtc(context.now);
    // The sign is split off so that the divisions work on a positive number: -12600 seconds gives
    // "-", 3 hours and 30 minutes, hence "-03:30".
    const int magnitude = std::abs(seconds);
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg((magnitude / 60) % 60, 2, 10, QLatin1Char('0'));
}

QString languageName(const QString& tag)
{
    // Keeps what precedes the first hyphen or underscore: both "en-US" and "en_US" give "en".
    QString code = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (code.isEmpty())
        code = tag;
    const QLocale::Language language = QLocale::codeToLanguage(code);
    // A code Qt does not know stands in for its own name, while "de-DE" becomes "German (de-DE)".
    const QString name = language == QLocale::AnyLanguage ? code : QLocale::languageToString(language);
    return name + QStringLiteral(" (") + tag + QLatin1Char(')');
}

QString clipboard(const PromptContext& context)
{
    // Calling an empty std::function throws, so a context without a reader is treated like a
    // clipboard without text.
    const std::optional<QString> text = context.readClipboard ? context.readClipboard() : std::nullopt;
    return text ? UnicodeText::leftGraphemes(*text, kClipboardLimit) : QString();
}

}

QList<PromptPlaceholder> allCases()
{
    using P = PromptPlaceholder;
    // The clipboard comes last, so its text is inserted after the other tokens have had their
    // turn: a copied "{date}" stays as it was written.
    return {P::datetime, P::date, P::time, P::weekday, P::timezone, P::language, P::app, P::model, P::clipboard};
}

QString rawValue(PromptPlaceholder placeholder)
{
    // Without a default label, a compiler with switch warnings enabled can point out an enumerator
    // that has no case here.
    switch (placeholder) {
    case PromptPlaceholder::datetime: return QStringLiteral("datetime");
    case PromptPlaceholder::date: return QStringLiteral("date");
    case PromptPlaceholder::time: return QStringLiteral("time");
    case PromptPlaceholder::weekday: return QStringLiteral("weekday");
    case PromptPlaceholder::timezone: return QStringLiteral("timezone");
    case PromptPlaceholder::language: return QStringLiteral("language");
    case PromptPlaceholder::app: return QStringLiteral("app");
    case PromptPlaceholder::model: return QStringLiteral("model");
    case PromptPlaceholder::clipboard: return QStringLiteral("clipboard");
    }
    return {};
}

std::optional<PromptPlaceholder> fromRawValue(const QString& text)
{
    // The comparison is case-sensitive: "date" is found, "Date" is not.
    for (const PromptPlaceholder placeholder : allCases())
        if (rawValue(placeholder) == text)
            return placeholder;
    return std::nullopt;
}

QString token(PromptPlaceholder placeholder)
{
    return QLatin1Char('{') + rawValue(placeholder) + QLatin1Char('}');
}

QString value(PromptPlaceholder placeholder, const PromptContext& context)
{
    switch (placeholder) {
    case PromptPlaceholder::datetime: return format(context, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case PromptPlaceholder::date: return format(context, QStringLiteral("yyyy-MM-dd"));
    case PromptPlaceholder::time: return format(context, QStringLiteral("HH:mm:ss"));
    case PromptPlaceholder::weekday: return format(context, QStringLiteral("dddd"));
    case PromptPlaceholder::timezone:
        // For example "Europe/Berlin (UTC+02:00)" on a summer date.
        return QString::fromUtf8(context.timeZone.id()) + QStringLiteral(" (UTC") + offset(context) + QLatin1Char(')');
    case PromptPlaceholder::language: return languageName(context.language);
    case PromptPlaceholder::app: return context.app.value_or(QString());
    case PromptPlaceholder::model: return context.model;
    case PromptPlaceholder::clipboard: return clipboard(context);
    }
    return {};
}

QString expand(const QString& text, const PromptContext& context)
{
    QString result = text;
    for (const PromptPlaceholder placeholder : allCases()) {
        const QString placeholderToken = token(placeholder);
        // A single call replaces every occurrence, so repeated tokens get the same value and the
        // clipboard is read at most once per expansion.
        if (result.contains(placeholderToken))
            result.replace(placeholderToken, value(placeholder, context));
    }
    return result;
}

}
