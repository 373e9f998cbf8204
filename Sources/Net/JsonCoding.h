/*
 * Converts C++ values to JSON and back by picking a JsonCoding specialisation from the static
 * type, recursing through lists, maps, optionals and records. The primary template is only
 * declared, so a type without a specialisation fails to compile. A record walks its field list and
 * hands each field to FieldCoding, which settles what an absent or null member means before
 * JsonCoding sees the value. A CodingPath grows by one key or index per level, so that an error
 * names the exact place. Errors are exceptions, and the first one abandons the whole conversion.
 */
#pragma once

#include "Net/CodingPath.h"
#include "Net/DecodingError.h"
#include "Net/EncodingError.h"
#include "Net/JsonMembers.h"
#include "Net/PatchField.h"
#include "Net/RecordFields.h"
#include "Net/WireKey.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// JsonCoding<T> turns one value of T into a QJsonValue and back:
//   static QJsonValue encode(const T&, const CodingPath&);
//   static T decode(const QJsonValue&, const CodingPath&);   // throws DecodingError
// It is the one place a type with its own JSON form plugs in (see AnyCodable).
template<class T>
struct JsonCoding;

// Shared helpers of the specialisations below.
struct JsonCodingSupport {
    // Being noreturn, it lets callers test the kind and carry on without an else branch.
    [[noreturn]] static void throwWrongKind(const QJsonValue& found, const char* expected, const CodingPath& path);
    static qint64 decodeInteger(const QJsonValue& json, qint64 min, qint64 max, const CodingPath& path);
    static QJsonValue encodeDouble(double value, const CodingPath& path);
    [[noreturn]] static void throwUnknownRawValue(const QString& found, const QStringList& expected,
                                                  const CodingPath& path);
};

// Strict in kind: neither 0 and 1 nor "true" is converted.
template<>
struct JsonCoding<bool> {
    static QJsonValue encode(bool value, const CodingPath&) { return value; }
    static bool decode(const QJsonValue& json, const CodingPath& path)
    {
        if (!json.isBool())
            JsonCodingSupport::throwWrongKind(json, "a Boolean", path);
        return json.toBool();
    }
};

template<>
struct JsonCoding<QString> {
    static QJsonValue encode(const QString& value, const CodingPath&) { return value; }
    static QString decode(const QJsonValue& json, const CodingPath& path)
    {
        if (!json.isString())
            JsonCodingSupport::throwWrongKind(json, "a string", path);
        return json.toString();
    }
};

template<>
struct JsonCoding<double> {
    static QJsonValue encode(double value, const CodingPath& path) { return JsonCodingSupport::encodeDouble(value, path); }
    static double decode(const QJsonValue& json, const CodingPath& path)
    {
        // Qt stores whole numbers as their own kind but counts them as doubles here, so 3 is
        // accepted and becomes 3.0.
        if (!json.isDouble())
            JsonCodingSupport::throwWrongKind(json, "a number", path);
        return json.toDouble();
    }
};

// Signed integers of any width; a whole number written 3.0 is accepted.
template<class T>
    requires(std::signed_integral<T>)
struct JsonCoding<T> {
    // The cast gives each width the same QJsonValue constructor and keeps 64-bit values from being
    // rounded through a double.
    static QJsonValue encode(T value, const CodingPath&) { return QJsonValue(qint64(value)); }
    static T decode(const QJsonValue& json, const CodingPath& path)
    {
        // The limits of T are checked before the narrowing cast, so the cast cannot change the
        // value.
        return T(JsonCodingSupport::decodeInteger(json, std::numeric_limits<T>::min(),
                                                  std::numeric_limits<T>::max(), path));
    }
};

// An optional element inside a list or map: JSON null stands for "none".
template<class T>
struct JsonCoding<std::optional<T>> {
    static QJsonValue encode(const std::optional<T>& value, const CodingPath& path)
    {
        // An empty element must keep its place: 1, none, 3 becomes [1,null,3]. As a record field,
        // an empty optional is left out instead; see FieldCoding.
        return value ? JsonCoding<T>::encode(*value, path) : QJsonValue(QJsonValue::Null);
    }
    static std::optional<T> decode(const QJsonValue& json, const CodingPath& path)
    {
        if (json.isNull())
            return std::nullopt;
        return JsonCoding<T>::decode(json, path);
    }
};

// Each element is coded with its index added to the path, so a bad third element is reported at
// index 2. One bad element fails the whole list; none is skipped.
template<class T>
struct JsonCoding<QList<T>> {
    static QJsonValue encode(const QList<T>& list, const CodingPath& path)
    {
        QJsonArray array;
        for (qsizetype i = 0; i < list.size(); ++i)
            array.append(JsonCoding<T>::encode(list.at(i), path.index(i)));
        return array;
    }
    static QList<T> decode(const QJsonValue& json, const CodingPath& path)
    {
        if (!json.isArray())
            JsonCodingSupport::throwWrongKind(json, "an array", path);
        const QJsonArray array = json.toArray();
        QList<T> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            list.append(JsonCoding<T>::decode(array.at(i), path.index(i)));
        return list;
    }
};

// Maps keyed by text carry their keys exactly as they stand, both ways.
template<class T>
struct JsonCoding<QMap<QString, T>> {
    static QJsonValue encode(const QMap<QString, T>& map, const CodingPath& path)
    {
        QJsonObject object;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), JsonCoding<T>::encode(it.value(), path.key(it.key())));
        // The keys do not go through WireKey, unlike those of a record, because here they are data
        // and must come back unchanged.
        return object;
    }
    static QMap<QString, T> decode(const QJsonValue& json, const CodingPath& path)
    {
        if (!json.isObject())
            JsonCodingSupport::throwWrongKind(json, "an object", path);
        const QJsonObject object = json.toObject();
        QMap<QString, T> map;
        // The key also goes into the path, so an error below names the entry it belongs to.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            map.insert(key, JsonCoding<T>::decode(it.value(), path.key(key)));
        }
        return map;
    }
};

// Enumerations travel by raw value (declared with VORN_ENUM).
template<class T>
concept RawValueEnum = std::is_enum_v<T> && requires(T value) { vornEnumValues(value); };

// vornEnumValues() is found through the type of its argument; T{} is passed for its type, whether
// or not it is a declared case. If two entries share a value or a raw text, the first one wins.
template<RawValueEnum T>
struct JsonCoding<T> {
    static QJsonValue encode(T value, const CodingPath&)
    {
        for (const auto& entry : vornEnumValues(T{})) {
            if (entry.value == value)
                return QString::fromUtf8(entry.raw.data(), qsizetype(entry.raw.size()));
        }
        return QJsonValue(QJsonValue::Null); // not reachable for a declared case
    }
    static T decode(const QJsonValue& json, const CodingPath& path)
    {
        // Goes through the QString coding, so a number or null is refused as the wrong kind before
        // any raw value is compared.
        const QString raw = JsonCoding<QString>::decode(json, path);
        QStringList expected;
        for (const auto& entry : vornEnumValues(T{})) {
            const QString candidate = QString::fromUtf8(entry.raw.data(), qsizetype(entry.raw.size()));
            // The comparison is exact, including case. The candidates passed on the way are kept
            // so that the error can list all accepted texts.
            if (candidate == raw)
                return entry.value;
            expected.append(candidate);
        }
        // No return follows because this call never comes back; it relies on the noreturn mark in
        // JsonCodingSupport.
        JsonCodingSupport::throwUnknownRawValue(raw, expected, path);
    }
};

// How one field of a record sits in its object: required, optional or patch.
template<class M>
struct FieldCoding {
    // A required field is written unconditionally, whatever its value.
    static void encode(QJsonObject& object, const QString& key, const M& value, const CodingPath& path)
    {
        object.insert(key, JsonCoding<M>::encode(value, path.key(key)));
    }
    // A null pointer stands for an absent key. Absence and null are both errors but get different
    // messages, and null is refused here even if the coding of M would accept it.
    static M decode(const JsonMembers::Member* member, const CodingPath& path)
    {
        if (!member)
            throw DecodingError(path, QStringLiteral("missing required value"));
        if (member->value.isNull())
            throw DecodingError(path, QStringLiteral("required value is null"));
        return JsonCoding<M>::decode(member->value, path);
    }
};

// Two states in C++ against three in JSON: absent and null both read as none, and none is written
// by leaving the key out. A null that was read is therefore not written back as null.
template<class M>
struct FieldCoding<std::optional<M>> {
    static void encode(QJsonObject& object, const QString& key, const std::optional<M>& value,
                       const CodingPath& path)
    {
        if (value)
            object.insert(key, JsonCoding<M>::encode(*value, path.key(key)));
    }
    static std::optional<M> decode(const JsonMembers::Member* member, const CodingPath& path)
    {
        if (!member || member->value.isNull())
            return std::nullopt;
        return JsonCoding<M>::decode(member->value, path);
    }
};

// Keeps all three JSON states apart: a value, an explicit null, and an absent key. Merging the
// last two, as the optional form does, would lose the difference between clearing a setting and
// leaving it alone.
template<class M>
struct FieldCoding<PatchField<M>> {
    static void encode(QJsonObject& object, const QString& key, const PatchField<M>& value,
                       const CodingPath& path)
    {
        // A field that is neither null nor a value inserts nothing, so its key is missing from the
        // object.
        if (value.isNull())
            object.insert(key, QJsonValue(QJsonValue::Null));
        else if (value.hasValue())
            object.insert(key, JsonCoding<M>::encode(value.value(), path.key(key)));
    }
    static PatchField<M> decode(const JsonMembers::Member* member, const CodingPath& path)
    {
        // An absent key yields a default-constructed field, distinct from the explicit null below.
        if (!member)
            return {};
        if (member->value.isNull())
            return PatchField<M>::null();
        return JsonCoding<M>::decode(member->value, path);
    }
};

// Records: aggregates that list their fields with VORN_RECORD.
template<class T>
concept Record = requires { T::vornFields(); };

// Three parallel lists: entry i of each belongs to field i of the record, so they must be filled
// together and in declaration order.
struct RecordKeys {
    QList<QString> fieldNames;
    QList<QString> wireKeys;
    // True where the wire key came from an override; decoding then looks for that exact key and
    // not for the field name.
    QList<bool> explicitKeys;
};

// Evaluated at compile time. Each override must match a listed field name; a record without
// overrides passes.
template<Record T>
constexpr bool keyOverridesNameFields()
{
    if constexpr (requires { T::vornKeyOverrides; }) {
        for (const RecordKeyOverride& entry : T::vornKeyOverrides) {
            const bool known = std::apply(
                [&](const auto&... field) { return ((field.name == entry.field) || ...); }, T::vornFields());
            if (!known)
                return false;
        }
    }
    return true;
}

// Codes a record by walking the tuple from vornFields(), whose entries pair a field's name with
// its member pointer. The position in that tuple is also the index into keys().
template<Record T>
struct JsonCoding<T> {
    static constexpr auto fields = T::vornFields();
    static constexpr std::size_t fieldCount = std::tuple_size_v<decltype(fields)>;
    // Without this check a misspelt override would match nothing in addKey() and the field would
    // silently travel under its derived key.
    static_assert(keyOverridesNameFields<T>(), "VORN_RECORD_KEYS names a field that VORN_RECORD does not list");

    static QJsonValue encode(const T& record, const CodingPath& path)
    {
        const RecordKeys& names = keys();
        QJsonObject object;
        // The index sequence unrolls into one encodeField() call per field, left to right. The
        // record's own path is passed on, and FieldCoding adds the key.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (encodeField(object, names.wireKeys.at(I), record.*(std::get<I>(fields).member), path), ...);
        }(std::make_index_sequence<fieldCount>());
        return object;
    }

    static T decode(const QJsonValue& json, const CodingPath& path)
    {
        if (!json.isObject())
            JsonCodingSupport::throwWrongKind(json, "an object", path);
        // Built once and shared by all fields. The lookups go from field to member, so a member
        // that no field asks for is not reported here.
        const JsonMembers members(json.toObject());
        const RecordKeys& names = keys();
        // T must be default-constructible; each listed field is then overwritten, and members that
        // VORN_RECORD does not list keep their initial value.
        T record{};
        // Fields are read in declaration order; the first failure ends the read.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (decodeField(members, names, I, record.*(std::get<I>(fields).member), path), ...);
        }(std::make_index_sequence<fieldCount>());
        return record;
    }

    // The field names and the wire keys they travel under, in declaration order.
    static const RecordKeys& keys()
    {
        // Computed on first use, once per record type; the language makes this initialisation
        // thread-safe, and the returned reference stays valid for the rest of the program.
        static const RecordKeys computed = computeKeys();
        return computed;
    }

private:

    static RecordKeys computeKeys()
    {
        RecordKeys result;
        // The comma fold runs in tuple order, which is what keeps the lists aligned with the field
        // indexes.
        std::apply([&](const auto&... field) { (addKey(result, field.name), ...); }, fields);
        return result;
    }

    static void addKey(RecordKeys& result, std::string_view field)
    {
        const QString name = QString::fromUtf8(field.data(), qsizetype(field.size()));
        std::optional<QString> explicitKey;
        if constexpr (requires { T::vornKeyOverrides; }) {
            // There is no early exit, so if a field is overridden twice the last entry counts.
            for (const RecordKeyOverride& entry : T::vornKeyOverrides) {
                if (entry.field == field)
                    explicitKey = QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size()));
            }
        }
        result.fieldNames.append(name);
        // An override is used as written; otherwise the key is derived from the field name.
        result.wireKeys.append(explicitKey.value_or(WireKey::fromFieldName(name)));
        result.explicitKeys.append(explicitKey.has_value());
    }

    // Exists to deduce M from the member, which selects the required, optional or patch form of
    // FieldCoding.
    template<class M>
    static void encodeField(QJsonObject& object, const QString& key, const M& value, const CodingPath& path)
    {
        FieldCoding<M>::encode(object, key, value, path);
    }

    template<class M>
    static void decodeField(const JsonMembers& members, const RecordKeys& names, std::size_t index, M& out,
                            const CodingPath& path)
    {
        // An overridden key must match exactly, while other fields leave the matching of names to
        // JsonMembers.
        const JsonMembers::Member* member = names.explicitKeys.at(qsizetype(index))
            ? members.byExactKey(names.wireKeys.at(qsizetype(index)))
            : members.byFieldName(names.fieldNames.at(qsizetype(index)));
        // An error shows the key as the object spelled it, or the key that would have been written
        // if the member is absent.
        const QString& key = member ? member->key : names.wireKeys.at(qsizetype(index));
        // The assignment happens only after decoding succeeds; an absent member is passed on as
        // null, since only FieldCoding knows whether that is allowed.
        out = FieldCoding<M>::decode(member, path.key(key));
    }
};
