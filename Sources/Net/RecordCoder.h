#pragma once

// The one JSON coder of every record the program exchanges with the server
// or keeps in a JSON file of its own.
//
//   RecordCoder::encode(value)            -> QByteArray (compact JSON)
//   RecordCoder::encodeValue(value)       -> QJsonValue
//   RecordCoder::decode<T>(QByteArray)    -> T
//   RecordCoder::decode<T>(QJsonValue)    -> T
// Encoding throws EncodingError for a non-finite double; decoding throws
// DecodingError whose text names the place, e.g.
// "models[2].settings.max_tokens: expected a whole number, found the number 3.5".
//
// Declaring a record: a plain aggregate with one VORN_RECORD line that lists
// every member in declaration order (a member left out fails to compile):
//
//   enum class Scope { session, alltime };
//   VORN_ENUM(Scope, {Scope::session, "session"}, {Scope::alltime, "alltime"})
//
//   struct ExampleDTO {
//       QString id;                              // required: missing, null or wrong kind fails
//       qint64 totalTokensServed = 0;            // wire key "total_tokens_served"
//       std::optional<double> temperature;       // optional: absent/null -> nullopt; omitted when empty
//       std::optional<QList<SubKeyDTO>> subKeys; // nested records and lists
//       QMap<QString, AnyCodable> settings;      // map keys travel unconverted
//       Scope scope = Scope::session;            // enum by raw value
//       PatchOptionalInt idleTimeoutSeconds;     // patch: absent (omitted) / null / value
//       QString modelID;                         // a server name that the rule would not derive
//       VORN_RECORD(ExampleDTO, id, totalTokensServed, temperature, subKeys, settings, scope,
//                   idleTimeoutSeconds, modelID)
//       VORN_RECORD_KEYS({"modelID", "model_id"})
//   };
//
// Wire keys follow WireKey: camelCase field names become snake_case keys, and
// reply keys are converted back before matching; unknown members are ignored.
// An explicit key (VORN_RECORD_KEYS) is written and matched exactly as given.
// Integers: any signed width (qint64 unless the record says 32-bit); a whole
// number written 3.0 is accepted. A type with its own JSON form specialises
// JsonCoding<T> (see AnyCodable).

#include "Net/JsonCoding.h"

#include <QByteArray>
#include <QJsonValue>

class RecordCoder {
public:
    template<class T>
    static QJsonValue encodeValue(const T& value)
    {
        return JsonCoding<T>::encode(value, CodingPath());
    }

    template<class T>
    static QByteArray encode(const T& value)
    {
        return serialize(encodeValue(value));
    }

    template<class T>
    static T decode(const QJsonValue& json)
    {
        return JsonCoding<T>::decode(json, CodingPath());
    }

    template<class T>
    static T decode(const QByteArray& bytes)
    {
        return decode<T>(parse(bytes));
    }

    // Compact JSON text of any value, a bare number or string included.
    static QByteArray serialize(const QJsonValue& value);
    // One JSON value of any kind; empty or malformed text throws DecodingError.
    static QJsonValue parse(const QByteArray& bytes);
};
