/*
 * Looks up a key in a JSON object, checks the kind of what it finds and hands back a typed
 * optional. The integer readers share one whole-number check and differ in the range they pass to
 * it. Nothing is converted between kinds, so the string "5" does not count as a number.
 */
#include "AskAI/PrefsJson.h"

#include "Shared/VornError.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace PrefsJson {

namespace {

QJsonValue member(const QJsonObject& object, const char* key)
{
    // An absent key gives an undefined value, which fails the bool, string and number tests alike,
    // so the readers need no separate check for presence.
    return object.value(QLatin1String(key));
}

// A JSON number that is a whole number inside [low, high]; nothing otherwise.
std::optional<qint64> wholeNumber(const QJsonValue& value, double low, double high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast below, because converting an out-of-range double to an
    // integer is undefined behaviour. 3.0 passes, 3.5 does not.
    if (!std::isfinite(number) || std::floor(number) != number || number < low || number > high)
        return std::nullopt;
    return qint64(number);
}

}

std::optional<bool> boolean(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<QString> string(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> number(const QJsonObject& object, const char* key)
{
    const QJsonValue value = member(object, key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<qint64> int64(const QJsonObject& object, const char* key)
{
    // Limited to what a double holds exactly, so a large number is never rounded into range.
    constexpr double limit = 9007199254740992.0;  // 2^53
    return wholeNumber(member(object, key), -limit, limit);
}

std::optional<quint32> uint32(const QJsonObject& object, const char* key)
{
    const auto value = wholeNumber(member(object, key), 0, double(std::numeric_limits<quint32>::max()));
    return value ? std::optional(quint32(*value)) : std::nullopt;
}

double finite(double value, const char* name)
{
    if (!std::isfinite(value))
        throw VornError(QStringLiteral("%1 is not a finite number").arg(QLatin1String(name)));
    return value;
}

}
