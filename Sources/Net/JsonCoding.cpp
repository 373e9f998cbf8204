/*
 * Holds the parts of the JSON conversion that do not depend on a template type: the number checks
 * and the wording of the errors, each thrown with the path of the offending value.
 */
#include "Net/JsonCoding.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

QString numberText(double value)
{
    // The shortest text that reads back as the same double, so 0.1 shows as 0.1 without trailing
    // noise.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString describeFound(const QJsonValue& found)
{
    switch (found.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return found.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QStringLiteral("the number ") + numberText(found.toDouble());
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

} // namespace

void JsonCodingSupport::throwWrongKind(const QJsonValue& found, const char* expected, const CodingPath& path)
{
    // A Boolean field that holds 1 reads "expected a Boolean, found the number 1".
    throw DecodingError(path, QStringLiteral("expected %1, found %2")
                                  .arg(QString::fromLatin1(expected), describeFound(found)));
}

qint64 JsonCodingSupport::decodeInteger(const QJsonValue& json, qint64 min, qint64 max, const CodingPath& path)
{
    if (!json.isDouble())
        throwWrongKind(json, "a whole number", path);
    // Qt hands back the default when the number is not whole or exceeds 64 bits;
    // two different defaults tell that case from a real value.
    const qint64 value = json.toInteger(0);
    // For 3.5 the two calls give 0 and 1 and it is refused; for 3.0 both give 3.
    if (value != json.toInteger(1))
        throwWrongKind(json, "a whole number within 64 bits", path);
    // Both bounds are inclusive: 300 for an 8-bit field fails with "300 is out of range (-128 to
    // 127)".
    if (value < min || value > max) {
        throw DecodingError(path, QStringLiteral("%1 is out of range (%2 to %3)")
                                      .arg(value).arg(min).arg(max));
    }
    return value;
}

QJsonValue JsonCodingSupport::encodeDouble(double value, const CodingPath& path)
{
    // Qt's writer would put null here, which a patch reads as "clear this setting".
    if (!std::isfinite(value))
        throw EncodingError(path, QStringLiteral("the non-finite number %1 cannot be written as JSON").arg(value));
    return value;
}

void JsonCodingSupport::throwUnknownRawValue(const QString& found, const QStringList& expected, const CodingPath& path)
{
    // Passing both texts to one arg() call fills them in a single pass, so a "%2" inside the
    // received text is not taken for a placeholder.
    throw DecodingError(path, QStringLiteral("\"%1\" is not one of %2")
                                  .arg(found, expected.join(QStringLiteral(", "))));
}
