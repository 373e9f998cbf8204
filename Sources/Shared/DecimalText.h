#pragma once

#include <QString>

#include <optional>

// Text that is a decimal integer and nothing else: an optional sign, then digits.
namespace DecimalText {

std::optional<qint64> toInt64(const QString& text);
// The same, within the signed 32-bit range (process ids).
std::optional<qint32> toInt32(const QString& text);

}
