#pragma once

#include "Support/DevServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// What the development server received, picked by method and path.
inline QList<QJsonObject> requestsTo(DevServer& server, const QString& method, const QString& path)
{
    QList<QJsonObject> found;
    for (const QJsonValue& value : server.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path)
            found << request;
    }
    return found;
}

// A received request's JSON body.
inline QJsonObject bodyOf(const QJsonObject& request)
{
    return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
}

// The bodies of every global-settings update received.
inline QList<QJsonObject> settingsPatches(DevServer& server)
{
    QList<QJsonObject> bodies;
    for (const QJsonObject& request :
         requestsTo(server, QStringLiteral("POST"), QStringLiteral("/admin/api/global-settings")))
        bodies << bodyOf(request);
    return bodies;
}
