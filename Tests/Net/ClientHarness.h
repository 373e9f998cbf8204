#pragma once

#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// A development server with a key, and a client pointed at it.
struct ClientHarness {
    static inline const QString kKey = QStringLiteral("harness-key-1");

    explicit ClientHarness(std::optional<QString> clientKey = kKey, DevServer::Options options = {});

    // A model folder under the server's model folder: <base>/models/<id>/config.json.
    QString addModel(const QString& id, const QByteArray& config = "{}") const;
    QString file(const QString& relative) const;

    // Counts a served chat completion, as the server's model API does.
    void recordCompletion(const QString& modelId, qint64 promptTokens, qint64 completionTokens);
    // A request without the client (raw bodies, public paths). Admin paths need
    // a server without a key (Options::apiKey empty) to let it through.
    SyncReply call(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {});
    QJsonObject getJson(const QString& pathAndQuery);  // throws unless 200

    // What the server received since the last clear.
    QJsonArray sent();
    QJsonObject lastSent();
    int countSent(const QString& method, const QString& path);

    std::unique_ptr<DevServer> server;
    VORNClient client;
    QNetworkAccessManager plain;
};

// The exception of a task that must fail, or a test failure when it succeeds.
template<class T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

QJsonObject jsonOf(const QString& text);
