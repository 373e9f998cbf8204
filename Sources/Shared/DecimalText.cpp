/*
 * Checks the text's form with a pattern, then lets Qt convert it and report overflow; the 32-bit
 * version narrows the 64-bit result.
 */
#include "Shared/DecimalText.h"

#include <QRegularExpression>

#include <limits>

std::optional<qint64> DecimalText::toInt64(const QString& text)
{
    // Anchored at the very end: "$" would also accept a final line feed.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    // Needed because toLongLong alone would also accept surrounding spaces.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<qint32> DecimalText::toInt32(const QString& text)
{
    const std::optional<qint64> value = toInt64(text);
    // 2147483648 passes toInt64 but is refused here, as the cast would change its value.
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}
