/*
 * Shortens an error line by swapping its HTTP status prefix and JSON body for the reason found in
 * that body. errorReason locates the prefix, reasonOfBody parses the rest, and reasonOfList joins
 * the entries of a list. An empty string from the helpers means no reason was found.
 */
#include "Net/ErrorReason.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QString reasonOfList(const QJsonArray& entries)
{
    QStringList reasons;
    for (const QJsonValue& entry : entries) {
        // An entry that is neither text nor an object converts to an empty object, so it adds
        // nothing.
        if (entry.isString())
            reasons << entry.toString();
        else if (const QJsonValue msg = entry.toObject().value(QLatin1String("msg")); msg.isString())
            reasons << msg.toString();
    }
    return reasons.join(QLatin1Char('\n'));
}

QString reasonOfBody(const QString& body)
{
    QJsonParseError failure;
    const QJsonDocument document = QJsonDocument::fromJson(body.trimmed().toUtf8(), &failure);
    if (failure.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject reply = document.object();
    // The order sets precedence: a blank detail falls through to message, then to error.
    for (const char* key : {"detail", "message", "error"}) {
        const QJsonValue value = reply.value(QLatin1String(key));
        QString reason = value.isString() ? value.toString() : value.isArray() ? reasonOfList(value.toArray()) : QString();
        if (!reason.trimmed().isEmpty())
            return reason.trimmed();
        // A nested error object ({"error": {"message": ...}}) carries its reason one level down.
        if (const QJsonValue inner = value.toObject().value(QLatin1String("message")); inner.isString()
            && !inner.toString().trimmed().isEmpty())
            return inner.toString().trimmed();
    }
    return {};
}

}

QString errorReason(const QString& description)
{
    static const QRegularExpression httpReply(QStringLiteral("HTTP \\d{3}: "));
    const QRegularExpressionMatch match = httpReply.match(description);
    if (!match.hasMatch())
        return description;
    // Everything after the prefix must parse as one JSON object; trailing text makes the lookup
    // fail.
    const QString reason = reasonOfBody(description.mid(match.capturedEnd()));
    if (reason.isEmpty())
        return description;
    return description.left(match.capturedStart()) + reason;
}
