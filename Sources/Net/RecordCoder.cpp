#include "Net/RecordCoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

// QJsonDocument holds only arrays and objects; wrapping the value in a
// one-element array lets the same code read and write bare values too.

QByteArray RecordCoder::serialize(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue RecordCoder::parse(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        throw DecodingError(CodingPath(), QStringLiteral("the body is empty, expected JSON"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + bytes + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        const QString detail = error.error != QJsonParseError::NoError
            ? QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(qMax(0, error.offset - 1))
            : QStringLiteral("more than one value");
        throw DecodingError(CodingPath(), QStringLiteral("the body is not valid JSON (%1)").arg(detail));
    }
    return document.array().at(0);
}
