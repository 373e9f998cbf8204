/*
 * Checks sampling settings typed as text and builds the messages for refused ones. The real-valued
 * settings share one reader that separates empty, unreadable and numeric text, after which each
 * validator applies its own range; Top K takes a separate integer path. Empty text succeeds with
 * an absent value, so a caller has to test ok() first and then whether the value is set. The
 * message builders put a field name into a translated sentence.
 */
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
    // Trimming comes before the emptiness test, so a field holding only spaces or tabs counts as
    // not set.
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // A line break left at the start is not a number, though the C library would skip it.
    if (trimmed.front().isSpace())
        return std::optional<double>();
    // The parsed optional is wrapped in the outer one, so unreadable text yields an engaged outer
    // value with nothing inside. Callers must therefore test `number` before `*number`.
    return cLocaleParse(trimmed.toUtf8());
}

}

QString SamplingValidator::mustBeNumber(const QString& fieldName)
{
    // The name is inserted after translation, so a translated sentence can place %1 wherever its
    // grammar needs it.
    return localized("settings.validator.must_be_number", "%1 must be a number.", "%1: the field's name").arg(fieldName);
}

QString SamplingValidator::mustBeWholeNumber(const QString& fieldName)
{
    return localized("settings.validator.must_be_whole_number", "%1 must be a whole number.", "%1: the field's name")
        .arg(fieldName);
}

QString SamplingValidator::mustBePositive(const QString& fieldName)
{
    return localized("settings.validator.must_be_positive", "%1 must be a positive integer.", "%1: the field's name")
        .arg(fieldName);
}

QString SamplingValidator::mustNotBeNegative(const QString& fieldName)
{
    return localized("settings.validator.must_not_be_negative", "%1 must be 0 or a positive integer.",
                     "%1: the field's name")
        .arg(fieldName);
}

SamplingValidator::Sampling SamplingValidator::temperature(const QString& text)
{
    const auto number = realOf(text);
    // This is a success without a value: ok() is true and the inner optional is empty.
    if (!number)
        return std::optional<double>();
    // An infinite temperature passes the range but cannot be sent: the settings carry only finite numbers.
    if (!*number || std::isinf(**number))
        return SamplingValidationError{mustBeNumber(localized("settings.validator.temperature.name", "Temperature"))};
    // Written as a negated comparison because NaN compares false with everything: `< 0` would let
    // it pass, while this form refuses it. There is no upper limit.
    if (!(**number >= 0))
        return SamplingValidationError{localized("settings.validator.temperature.range", "Temperature must be ≥ 0.")};
    return *number;
}

SamplingValidator::Sampling SamplingValidator::topP(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::optional<double>();
    if (!*number)
        return SamplingValidationError{mustBeNumber(localized("settings.validator.top_p.name", "Top P"))};
    // Zero is refused and 1 accepted. The negation catches NaN, and infinity fails the upper
    // bound, so no separate test for it is needed.
    if (!(**number > 0 && **number <= 1))
        return SamplingValidationError{localized("settings.validator.top_p.range", "Top P must be in (0, 1].")};
    return *number;
}

SettingValidation<std::optional<qint64>> SamplingValidator::topK(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    // Tested before the integer parse so that an empty field passes as not set instead of being
    // reported as a non-integer.
    if (trimmed.isEmpty())
        return std::optional<qint64>();
    const std::optional<qint64> number = SettingsNumberText::wholeNumber(trimmed);
    if (!number)
        return SamplingValidationError{localized("settings.validator.top_k.integer", "Top K must be an integer.")};
    // Zero is a valid Top K; only negative numbers are refused.
    if (*number < 0)
        return SamplingValidationError{
            localized("settings.validator.top_k.positive", "Top K must be 0 or a positive integer.")};
    return number;
}

SamplingValidator::Sampling SamplingValidator::minP(const QString& text)
{
    const auto number = realOf(text);
    if (!number)
        return std::optional<double>();
    if (!*number)
        return SamplingValidationError{mustBeNumber(localized("settings.validator.min_p.name", "Min P"))};
    // Both ends are allowed, so 0 passes here although Top P refuses it.
    if (!(**number >= 0 && **number <= 1))
        return SamplingValidationError{localized("settings.validator.min_p.range", "Min P must be in [0, 1].")};
    return *number;
}

// Serves more than one penalty setting, so the caller supplies the name, which goes into both
// messages as given.
SamplingValidator::Sampling SamplingValidator::penalty(const QString& text, const QString& fieldName)
{
    const auto number = realOf(text);
    if (!number)
        return std::optional<double>();
    if (!*number)
        return SamplingValidationError{mustBeNumber(fieldName)};
    // The absolute value covers both signs at once: -2 and 2 pass, -2.1 does not. NaN and the
    // infinities fail too.
    if (!(std::fabs(**number) <= 2))
        return SamplingValidationError{
            localized("settings.validator.penalty.range", "%1 must be in [-2, 2].", "%1: the field's name").arg(fieldName)};
    return *number;
}
