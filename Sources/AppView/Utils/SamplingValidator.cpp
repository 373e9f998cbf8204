#include "AppView/Utils/SamplingValidator.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"

#include <cmath>

namespace {

using SettingsNumberText::trimmedBlanks;

// nullopt: the text is empty and passes; otherwise the number or, inside,
// nothing. Read as the C library reads it, so "nan" and "inf" are numbers here
// and fail the range checks that they fail.
std::optional<std::optional<double>> realOf(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // A line break left at the start is not a number, though the C library would skip it.
    if (trimmed.front().isSpace())
        return std::optional<double>();
    return cLocaleParse(trimmed.toUtf8());
}

}

QString SamplingValidator::mustBeNumber(const QString& fieldName)
{
    return localized("settings.validator.must_be_number", "%1 must be a number.", "%1: the field's name").arg(fieldName);
}

QString SamplingValidator::mustBeWholeNumber(const QString& fieldName)
{
    return localized("settings.validator.must_be_whole_number", "%1 must be a whole number.", "%1: the field's name")
        .arg(fieldName);
}

std::optional<QString> SamplingValidator::temperature(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::nullopt;
    // An infinite temperature passes the range but cannot be sent: the settings carry only finite numbers.
    if (!*number || std::isinf(**number))
        return mustBeNumber(localized("settings.validator.temperature.name", "Temperature"));
    if (!(**number >= 0))
        return localized("settings.validator.temperature.range", "Temperature must be ≥ 0.");
    return std::nullopt;
}

std::optional<QString> SamplingValidator::topP(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::nullopt;
    if (!*number)
        return mustBeNumber(localized("settings.validator.top_p.name", "Top P"));
    if (!(**number > 0 && **number <= 1))
        return localized("settings.validator.top_p.range", "Top P must be in (0, 1].");
    return std::nullopt;
}

std::optional<QString> SamplingValidator::topK(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<qint64> number = SettingsNumberText::wholeNumber(trimmed);
    if (!number)
        return localized("settings.validator.top_k.integer", "Top K must be an integer.");
    if (*number < 0)
        return localized("settings.validator.top_k.positive", "Top K must be 0 or a positive integer.");
    return std::nullopt;
}

std::optional<QString> SamplingValidator::minP(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::nullopt;
    if (!*number)
        return mustBeNumber(localized("settings.validator.min_p.name", "Min P"));
    if (!(**number >= 0 && **number <= 1))
        return localized("settings.validator.min_p.range", "Min P must be in [0, 1].");
    return std::nullopt;
}

std::optional<QString> SamplingValidator::penalty(const QString& text, const QString& fieldName)
{
    const auto number = realOf(text);
    if (!number)
        return std::nullopt;
    if (!*number)
        return mustBeNumber(fieldName);
    if (!(std::fabs(**number) <= 2))
        return localized("settings.validator.penalty.range", "%1 must be in [-2, 2].", "%1: the field's name")
            .arg(fieldName);
    return std::nullopt;
}
