#pragma once

#include <QString>

#include <optional>

// Checks of the sampling texts of a model's settings. Each trims spaces and
// tabs, lets an empty text pass, and otherwise gives the message to show.
namespace SamplingValidator {

std::optional<QString> temperature(const QString& text);
std::optional<QString> topP(const QString& text);
std::optional<QString> topK(const QString& text);
std::optional<QString> minP(const QString& text);
std::optional<QString> penalty(const QString& text, const QString& fieldName);

// "<field> must be a number." and "<field> must be a whole number.", for the
// other numeric settings that the working profile checks before it saves.
QString mustBeNumber(const QString& fieldName);
QString mustBeWholeNumber(const QString& fieldName);

}
