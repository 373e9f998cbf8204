#pragma once

#include "Net/RecordCoder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The bytes of Tests/Net/Fixtures/<name>; a missing file fails the test loudly.
QByteArray readFixture(const QString& name);

// The fixture as a JSON object, for comparing with what a record encodes.
QJsonObject fixtureObject(const QString& name);

// Where decoding `json` as T fails, or nullopt when it decodes.
template<class T>
std::optional<QString> decodingFailurePath(const QByteArray& json)
{
    try {
        RecordCoder::decode<T>(json);
        return std::nullopt;
    } catch (const DecodingError& error) {
        return error.path();
    }
}
