#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The preferences file's members. Reading gives the value when the key is
// there and holds the member's kind, nothing otherwise (missing, null, wrong
// kind, a fraction or an out-of-range number for an integer); the caller
// supplies the default.
namespace PrefsJson {

std::optional<bool> boolean(const QJsonObject& object, const char* key);
std::optional<QString> string(const QJsonObject& object, const char* key);
std::optional<double> number(const QJsonObject& object, const char* key);
std::optional<qint64> int64(const QJsonObject& object, const char* key);
std::optional<quint32> uint32(const QJsonObject& object, const char* key);

// Writing: a number JSON cannot hold throws VornError naming the member.
double finite(double value, const char* name);

template<class T>
T valueOr(std::optional<T> value, T fallback)
{
    return value ? std::move(*value) : std::move(fallback);
}

}
