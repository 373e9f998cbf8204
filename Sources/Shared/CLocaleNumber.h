#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Numbers in the notation of the C locale, whatever the process locale is.

// `value` with exactly `fractionDigits` digits after ".", rounded as the C
// library's fixed-point conversion rounds (the exact binary value, ties to even).
QString cLocaleFixed(double value, int fractionDigits);

// `value` rounded to `fractionDigits` fraction digits, to the nearest with ties
// to even, on its shortest decimal form (so 1.45 rounds to 1.4 and 1.35 to 1.4),
// as locale-aware number formatting rounds.
double roundedHalfEven(double value, int fractionDigits);

// The whole of `text` parsed as strtod parses in the C locale (sign, digits,
// ".", exponent, hexadecimal form, infinity and not-a-number words); nothing
// when the parse fails or stops short of the end.
std::optional<double> cLocaleParse(const QByteArray& text);
