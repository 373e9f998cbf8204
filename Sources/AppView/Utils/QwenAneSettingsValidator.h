#pragma once

#include "AppView/Utils/SamplingValidationError.h"

#include <QString>

#include <functional>
#include <optional>

// Checks of the ANE prefill texts of Qwen models: each reads its text (blanks
// and tabs trimmed) and gives the number or the message to show. The messages
// are fixed English texts.
namespace QwenAneSettingsValidator {

using IntegerCheck = std::function<std::optional<QString>(qint64)>;

// A decimal integer, else "<label> must be an integer."; then `check`.
SettingValidation<qint64> integer(const QString& text, const QString& label, const IntegerCheck& check);
// A finite number within [lower, upper], else "<label> must be a number." or
// "<label> must be between <lower> and <upper>.".
SettingValidation<double> fraction(const QString& text, const QString& label, double lower, double upper);

SettingValidation<qint64> promptBlock(const QString& text);
SettingValidation<qint64> tailPadding(const QString& text, const QString& sequenceLength);
SettingValidation<qint64> mlpLayers(const QString& text);
SettingValidation<qint64> gdnLayers(const QString& text);
SettingValidation<qint64> cpuThreads(const QString& text);

SettingValidation<double> mlpFraction(const QString& text, const QString& cpuFraction);
SettingValidation<double> cpuFraction(const QString& text, const QString& mlpFraction);
SettingValidation<double> gdnFraction(const QString& text, const QString& cpuFraction);
SettingValidation<double> cpuGdnFraction(const QString& text, const QString& gdnFraction);

}
