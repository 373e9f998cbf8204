/*
 * Converts free-form values to and from CBOR trees, the form JsonText reads and writes. Writing
 * goes through toTree and then JsonText, reading through JsonText and then fromTree; both
 * converters call themselves for nested arrays and maps.
 */
#include "Net/AnyCodableJson.h"

#include "Config/JsonText.h"

#include <QCborArray>
#include <QCborMap>

namespace AnyCodableJson {

QCborValue toTree(const AnyCodable& value)
{
    // The kind picks the accessor, so each dereference relies on kind() and the accessors
    // agreeing. An integer 1 and a floating 1.0 end as different CBOR types, which is what keeps
    // them apart.
    switch (value.kind()) {
    case AnyCodable::Kind::null: return QCborValue(nullptr);
    case AnyCodable::Kind::boolean: return QCborValue(*value.boolValue());
    case AnyCodable::Kind::integer: return QCborValue(*value.integerValue());
    case AnyCodable::Kind::floating: return QCborValue(*value.floatValue());
    case AnyCodable::Kind::string: return QCborValue(*value.stringValue());
    case AnyCodable::Kind::array: {
        QCborArray array;
        const AnyCodable::Array elements = *value.arrayValue();
        for (const AnyCodable& element : elements)
            array.append(toTree(element));
        return array;
    }
    case AnyCodable::Kind::map: {
        QCborMap map;
        const AnyCodable::Map members = *value.mapValue();
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            map.insert(it.key(), toTree(it.value()));
        return map;
    }
    }
    return QCborValue(nullptr);
}

AnyCodable fromTree(const QCborValue& value)
{
    if (value.isBool())
        return AnyCodable(value.toBool());
    if (value.isInteger())
        return AnyCodable(value.toInteger());
    if (value.isDouble())
        return AnyCodable(value.toDouble());
    if (value.isString())
        return AnyCodable(value.toString());
    if (value.isArray()) {
        AnyCodable::Array array;
        const QCborArray elements = value.toArray();
        for (const QCborValue& element : elements)
            array.append(fromTree(element));
        return AnyCodable(std::move(array));
    }
    if (value.isMap()) {
        AnyCodable::Map map;
        const QCborMap members = value.toMap();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it)
            map.insert(it.key().toString(), fromTree(it.value()));
        return AnyCodable(std::move(map));
    }
    // Null ends here, and so does a type not tested above, such as a byte string or undefined:
    // they become a default AnyCodable.
    return AnyCodable();
}

QByteArray compact(const AnyCodable& value)
{
    return JsonText::compact(toTree(value));
}

QByteArray pretty(const AnyCodable& value)
{
    return JsonText::pretty(toTree(value));
}

AnyCodable parse(const QByteArray& text)
{
    return fromTree(JsonText::parse(text));
}

QByteArray compactWithSettings(const QJsonObject& record, const std::optional<AnyCodable::Map>& settings)
{
    QCborMap tree = QCborValue::fromJsonValue(record).toMap();
    // Inserted last, so it replaces a "settings" member the record already has, whose whole reals
    // may have been folded into integers. Without settings, the record's own member is left as it
    // is.
    if (settings)
        tree.insert(QStringLiteral("settings"), toTree(*settings));
    return JsonText::compact(tree);
}

}
