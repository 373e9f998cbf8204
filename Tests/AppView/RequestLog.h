#pragma once

#include "Support/DevServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// What the development server received, picked by method and path.
inline QList<QJsonObject> requestsTo(DevServer& server, const QString& method, const QString& path)
{
    return server.requestsTo(method, path);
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
