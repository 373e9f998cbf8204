#include "AppView/Utils/SamplingValidator.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/Localized.h"

#include <cmath>

namespace {

using SettingsNumberText::finiteNumber;
using SettingsNumberText::trimmedBlanks;

// nullopt: the text is empty and passes; otherwise the number or, inside, nothing.
std::optional<std::optional<double>> realOf(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return finiteNumber(trimmed);
}

}

QString SamplingValidator::mustBeNumber(const QString& fieldName)
{
    return fieldName + localized("settings.validator.must_be_number", " must be a number.");
}

QString SamplingValidator::mustBeWholeNumber(const QString& fieldName)
{
    return fieldName + localized("settings.validator.must_be_whole_number", " must be a whole number.");
}

std::optional<QString> SamplingValidator::temperature(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::nullopt;
    if (!*number)
        return mustBeNumber(localized("settings.validator.temperature.name", "Temperature"));
    if (**number < 0)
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
    if (std::fabs(**number) > 2)
        return fieldName + localized("settings.validator.penalty.range", " must be in [-2, 2].");
    return std::nullopt;
}
