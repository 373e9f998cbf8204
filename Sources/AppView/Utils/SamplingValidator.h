#pragma once

#include "AppView/Utils/SamplingValidationError.h"

#include <QString>

#include <optional>

// Checks of the sampling texts of a model's settings. Each trims spaces and
// tabs and gives either the value read (none for an empty text, which is not
// set and passes) or the error to show.
namespace SamplingValidator {

// A sampling value as read: absent when the text is empty (not set, which passes).
using Sampling = SettingValidation<std::optional<double>>;

// The message of a refused text, none when it passed.
template<class T>
std::optional<QString> failureOf(const SettingValidation<T>& result)
{
    return result.ok() ? std::nullopt : std::optional(result.message());
}

Sampling temperature(const QString& text);
Sampling topP(const QString& text);
SettingValidation<std::optional<qint64>> topK(const QString& text);
Sampling minP(const QString& text);
Sampling penalty(const QString& text, const QString& fieldName);

// "<field> must be a number." and "<field> must be a whole number.", for the
// other numeric settings that the working profile checks before it saves.
QString mustBeNumber(const QString& fieldName);
QString mustBeWholeNumber(const QString& fieldName);
// "<name> must be a positive integer." / "<name> must be 0 or a positive integer."
QString mustBePositive(const QString& fieldName);
QString mustNotBeNegative(const QString& fieldName);

}
