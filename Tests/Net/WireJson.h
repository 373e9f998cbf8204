#pragma once

#include "Net/DecodingError.h"
#include "Net/RecordCoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Helpers of the record tests: what a record looks like on the wire, and
// where a malformed reply fails.

template<class T>
QJsonObject encodedObject(const T& record)
{
    return QJsonDocument::fromJson(RecordCoder::encode(record)).object();
}

inline QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// A decode of one reply type, erased so that tables can mix record types.
using ReplyDecode = std::function<void(const QByteArray&)>;

template<class T>
ReplyDecode decodeAs()
{
    return [](const QByteArray& json) { (void)RecordCoder::decode<T>(json); };
}

// The path the decoding error names, or "<decoded>" when the reply decoded.
inline QString failurePath(const ReplyDecode& decode, const std::string& json)
{
    try {
        decode(QByteArray::fromStdString(json));
    } catch (const DecodingError& error) {
        return error.path();
    }
    return QStringLiteral("<decoded>");
}

// One malformed reply and the field its error must name.
struct MalformedReply {
    const char* name;
    ReplyDecode decode;
    std::string json;
    const char* path;
};

inline void PrintTo(const MalformedReply& c, std::ostream* os) { *os << c.name; }
