#include "Net/RecordCoder.h"

#include "Config/JsonText.h"
#include "Shared/VornError.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

// QJsonDocument holds only arrays and objects; wrapping the value in a
// one-element array lets the same code write bare values too.

QByteArray RecordCoder::serialize(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Read with the strict reader: Qt's own parser takes texts that are not JSON
// ("[-2.]", "[.2e-3]", "[\"\\a\"]", a raw tab inside a string) and reads them as something else.
QJsonValue RecordCoder::parse(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        throw DecodingError(CodingPath(), QStringLiteral("the body is empty, expected JSON"));
    try {
        return JsonText::parse(bytes).toJsonValue();
    } catch (const VornError& error) {
        throw DecodingError(CodingPath(), QStringLiteral("the body is not valid JSON (%1)").arg(error.description()));
    }
}
