#pragma once

#include "Net/JsonCoding.h"

#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <memory>
#include <optional>
#include <variant>

// One JSON value of any shape, for settings whose keys and types no record
// fixes. Seven closed kinds; no conversion between them, and values of
// different kinds are never equal (integer 1 is not float 1.0).
class AnyCodable {
public:
    enum class Kind { null, boolean, integer, floating, string, array, map };
    using Array = QList<AnyCodable>;
    using Map = QMap<QString, AnyCodable>;

    AnyCodable() = default;
    AnyCodable(std::nullptr_t) {}
    // Exactly bool: a pointer or number must not become a Boolean by accident.
    template<std::same_as<bool> B>
    AnyCodable(B value) : m_value(bool(value)) {}
    template<std::integral I>
        requires(!std::same_as<I, bool>)
    AnyCodable(I value) : m_value(qint64(value)) {}
    AnyCodable(double value) : m_value(value) {}
    AnyCodable(QString value) : m_value(std::move(value)) {}
    AnyCodable(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
    AnyCodable(Array value);
    AnyCodable(Map value);

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Each gives the payload only when the value is of that kind.
    std::optional<bool> boolValue() const;
    std::optional<qint64> integerValue() const;
    std::optional<double> floatValue() const;
    std::optional<QString> stringValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Map> mapValue() const;

    bool operator==(const AnyCodable& other) const;

private:
    // Lists and maps are shared and never changed after construction, so
    // copies stay independent values.
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const Array>,
                 std::shared_ptr<const Map>>
        m_value;
};

template<>
struct JsonCoding<AnyCodable> {
    static QJsonValue encode(const AnyCodable& value, const CodingPath& path);
    static AnyCodable decode(const QJsonValue& json, const CodingPath& path);
};
