#pragma once

#include "Net/DTO/AnyCodable.h"

#include <QString>

#include <optional>

// Lenient readers of a profile's free-form settings map, as the profile views
// show it: a missing key, a null or a value of another kind reads as no value,
// numbers held as text are never parsed, and nothing here can fail.
namespace ProfileSettingsReaders {

std::optional<AnyCodable> lookup(const AnyCodable::Map& settings, const QString& key);

bool isEmptyValue(const std::optional<AnyCodable>& value);
std::optional<double> doubleOf(const std::optional<AnyCodable>& value);
// A real number is truncated toward zero when it fits a signed 64-bit integer.
std::optional<qint64> intOf(const std::optional<AnyCodable>& value);
std::optional<bool> boolOf(const std::optional<AnyCodable>& value);
// A trimmed text (spaces and tabs), none when not text or blank.
std::optional<QString> trimmedTextOf(const std::optional<AnyCodable>& value);
// Entries of a non-empty map or list.
std::optional<qint64> nonEmptyKwargCount(const std::optional<AnyCodable>& value);

// A token count in short form: 999, 8K, 1.5M.
QString fmtCtx(double tokens);

// Labels of the acceleration chips of the profile card.
QString turboquantLabel(const AnyCodable::Map& settings, bool on);
QString dflashLabel(const AnyCodable::Map& settings, bool on);
QString dflashQuantLabel(const AnyCodable::Map& settings);
QString specprefillLabel(const AnyCodable::Map& settings, bool on);

}
