#pragma once

#include <QString>

#include <optional>

// How the settings screens read numbers that the user typed and write numbers
// that the server stored. Everything is in the notation of the C locale,
// whatever locale the process runs in, and only finite numbers ever read.
namespace SettingsNumberText {

// `text` without the spaces and tabs at either end; line breaks stay.
QString trimmedBlanks(const QString& text);

// The whole text as a decimal integer: an optional sign, then ASCII digits,
// within the signed 64-bit range. Nothing is trimmed.
std::optional<qint64> wholeNumber(const QString& text);

// The whole text as the C library reads a floating-point number (decimal,
// exponent or hexadecimal form); no leading white space, nothing left over,
// and never an infinity or not-a-number, which JSON cannot carry.
std::optional<double> finiteNumber(const QString& text);

// The shortest text that reads back as `value`; a whole number keeps one
// fraction digit (1.0), and magnitudes below 1e-4 or from 1e16 use an exponent (1e-05).
QString shortestDecimal(double value);

// "%.6f", then trailing zeros and a trailing point removed: 0.5, 25, 0.135, 0.
QString formatPct(double value);

// A whole number in the 64-bit range as an integer (4), anything else as
// shortestDecimal (2.5).
QString formatBits(double value);

}
