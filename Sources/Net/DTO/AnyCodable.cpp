/*
 * Compares values of any JSON shape and translates them to and from Qt's JSON types. Both
 * directions switch on the kind of value; for lists and maps they call helpers that come back to
 * the same coder for each element with the path one level longer, so an error names the exact
 * nested place. Recursion goes as deep as the data nests. The getters hand out payloads by value,
 * and comparison and encoding read through them once the kind is known.
 */
#include "Net/DTO/AnyCodable.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// std::get_if gives null when the variant holds another type, so asking for the wrong kind yields
// empty instead of throwing. The type must match exactly: an integer does not come back as a
// double.
template<class T>
std::optional<T> payload(const auto& variant)
{
    if (const T* value = std::get_if<T>(&variant))
        return *value;
    return std::nullopt;
}

bool sameText(const QString& left, const QString& right)
{
    // Canonically equivalent sequences (precomposed or combining marks) are equal.
    return left == right
        || left.normalized(QString::NormalizationForm_D) == right.normalized(QString::NormalizationForm_D);
}

// Equal sizes plus a match for each left key prove equality without walking the right side. Keys
// must match exactly; the canonical comparison of texts applies to values only.
bool sameMap(const AnyCodable::Map& left, const AnyCodable::Map& right)
{
    if (left.size() != right.size())
        return false;
    for (auto it = left.constBegin(); it != left.constEnd(); ++it) {
        const auto match = right.constFind(it.key());
        if (match == right.constEnd() || !(match.value() == it.value()))
            return false;
    }
    return true;
}

QJsonValue encodeArray(const AnyCodable::Array& array, const CodingPath& path)
{
    QJsonArray json;
    for (qsizetype i = 0; i < array.size(); ++i)
        json.append(JsonCoding<AnyCodable>::encode(array.at(i), path.index(i)));
    return json;
}

QJsonValue encodeMap(const AnyCodable::Map& map, const CodingPath& path)
{
    QJsonObject json;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        json.insert(it.key(), JsonCoding<AnyCodable>::encode(it.value(), path.key(it.key())));
    return json;
}

AnyCodable decodeNumber(const QJsonValue& json)
{
    // Whole numbers within 64 bits are integers, also when written 1.0 or 1e3;
    // Qt returns the default for anything else, so two defaults tell them apart.
    const qint64 whole = json.toInteger(0);
    // For 5 both calls give 5, so it becomes an integer; for 2.5 they give 0 and 1, so it stays a
    // double.
    if (whole == json.toInteger(1))
        return AnyCodable(whole);
    return AnyCodable(json.toDouble());
}

AnyCodable::Array decodeArray(const QJsonArray& json, const CodingPath& path)
{
    AnyCodable::Array array;
    array.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i)
        array.append(JsonCoding<AnyCodable>::decode(json.at(i), path.index(i)));
    return array;
}

AnyCodable::Map decodeMap(const QJsonObject& json, const CodingPath& path)
{
    AnyCodable::Map map;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        // The path holds only a view of the key, so this copy must live until the nested decode
        // returns.
        const QString key = it.key();
        map.insert(key, JsonCoding<AnyCodable>::decode(it.value(), path.key(key)));
    }
    return map;
}

} // namespace

AnyCodable::AnyCodable(Array value) : m_value(std::make_shared<const Array>(std::move(value))) {}

AnyCodable::AnyCodable(Map value) : m_value(std::make_shared<const Map>(std::move(value))) {}

std::optional<bool> AnyCodable::boolValue() const { return payload<bool>(m_value); }
std::optional<qint64> AnyCodable::integerValue() const { return payload<qint64>(m_value); }
std::optional<double> AnyCodable::floatValue() const { return payload<double>(m_value); }
std::optional<QString> AnyCodable::stringValue() const { return payload<QString>(m_value); }

std::optional<AnyCodable::Array> AnyCodable::arrayValue() const
{
    // The first star reaches the shared pointer, the second the list. Returning a copy is cheap
    // because Qt containers share their data until one is written to.
    if (const auto* array = std::get_if<std::shared_ptr<const Array>>(&m_value))
        return **array;
    return std::nullopt;
}

std::optional<AnyCodable::Map> AnyCodable::mapValue() const
{
    if (const auto* map = std::get_if<std::shared_ptr<const Map>>(&m_value))
        return **map;
    return std::nullopt;
}

bool AnyCodable::operator==(const AnyCodable& other) const
{
    // This check is what makes each dereference below valid: both sides are known to hold the
    // payload asked for.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::null: return true;
    case Kind::boolean: return *boolValue() == *other.boolValue();
    case Kind::integer: return *integerValue() == *other.integerValue();
    case Kind::floating: return *floatValue() == *other.floatValue();
    case Kind::string: return sameText(*stringValue(), *other.stringValue());
    // QList compares element by element with this same operator, so nested texts and maps follow
    // the same rules.
    case Kind::array: return *arrayValue() == *other.arrayValue();
    case Kind::map: return sameMap(*mapValue(), *other.mapValue());
    }
    return false;
}

QJsonValue JsonCoding<AnyCodable>::encode(const AnyCodable& value, const CodingPath& path)
{
    switch (value.kind()) {
    case AnyCodable::Kind::null: return QJsonValue(QJsonValue::Null);
    case AnyCodable::Kind::boolean: return *value.boolValue();
    // The 64-bit constructor keeps large whole numbers exact; a double is exact for all of them
    // only up to 2^53.
    case AnyCodable::Kind::integer: return QJsonValue(*value.integerValue());
    case AnyCodable::Kind::floating: return JsonCoding<double>::encode(*value.floatValue(), path);
    case AnyCodable::Kind::string: return *value.stringValue();
    case AnyCodable::Kind::array: return encodeArray(*value.arrayValue(), path);
    case AnyCodable::Kind::map: return encodeMap(*value.mapValue(), path);
    }
    throw EncodingError(path, QStringLiteral("Unsupported AnyCodable value"));
}

AnyCodable JsonCoding<AnyCodable>::decode(const QJsonValue& json, const CodingPath& path)
{
    switch (json.type()) {
    case QJsonValue::Null: return AnyCodable();
    case QJsonValue::Bool: return AnyCodable(json.toBool());
    case QJsonValue::Double: return decodeNumber(json);
    case QJsonValue::String: return AnyCodable(json.toString());
    case QJsonValue::Array: return AnyCodable(decodeArray(json.toArray(), path));
    case QJsonValue::Object: return AnyCodable(decodeMap(json.toObject(), path));
    // Undefined stands for no value at all, such as a missing key, and is refused with an error
    // naming the path, whereas Null decodes to a value.
    case QJsonValue::Undefined: break;
    }
    throw DecodingError(path, QStringLiteral("Unsupported AnyCodable value"));
}
