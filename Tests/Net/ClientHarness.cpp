/*
 * Runs a development server for a test and reaches it in two ways: through the client under test,
 * and through a bare network manager for requests the client would not send. Both talk to the same
 * server, so its record of received requests holds the traffic of either. Helpers that need a 200
 * throw otherwise, which ends the test at the failed step.
 */
#include "ClientHarness.h"

#include "Support/TestFiles.h"

#include <QJsonDocument>

#include <stdexcept>

namespace {

// Only an unset key is filled in. A key that is set but empty stays empty, which is how a test
// asks for a server without one.
DevServer::Options withKey(DevServer::Options options)
{
    if (!options.apiKey)
        options.apiKey = ClientHarness::kKey;
    return options;
}

} // namespace

// The client's initialiser reads the port from server, so server has to stay declared before
// client in the struct.
ClientHarness::ClientHarness(std::optional<QString> clientKey, DevServer::Options options)
    : server(std::make_unique<DevServer>(withKey(std::move(options))))
    , client(QStringLiteral("127.0.0.1"), server->port(), std::move(clientKey))
{
    server->clearRequests(); // the fixture's own readiness probes
}

QString ClientHarness::file(const QString& relative) const
{
    return server->basePath() + QLatin1Char('/') + relative;
}

// An id with a slash, such as org/base-model, gives nested folders. The result is the model's
// folder, not its config.json.
QString ClientHarness::addModel(const QString& id, const QByteArray& config) const
{
    const QString folder = file(QStringLiteral("models/") + id);
    TestFiles::writeText(folder + QStringLiteral("/config.json"), config);
    return folder;
}

void ClientHarness::recordCompletion(const QString& modelId, qint64 promptTokens, qint64 completionTokens)
{
    const QJsonObject body{{"model_id", modelId}, {"prompt_tokens", promptTokens},
                           {"completion_tokens", completionTokens}};
    const SyncReply reply = call("POST", QStringLiteral("/__dev/completions"), QJsonDocument(body).toJson());
    if (reply.status != 200)
        throw std::runtime_error("the server did not count the completion: " + reply.body.toStdString());
}

SyncReply ClientHarness::call(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body)
{
    QNetworkRequest request(server->url(pathAndQuery));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // An empty body counts as no body: the request then goes out without a content type.
    return awaitReply(body.isEmpty() ? plain.sendCustomRequest(request, method)
                                     : plain.sendCustomRequest(request, method, body));
}

QJsonObject ClientHarness::getJson(const QString& pathAndQuery)
{
    const SyncReply reply = call("GET", pathAndQuery);
    if (reply.status != 200)
        throw std::runtime_error("GET " + pathAndQuery.toStdString() + " answered " + std::to_string(reply.status));
    return reply.json();
}

QJsonArray ClientHarness::sent()
{
    return server->requests();
}

QJsonObject ClientHarness::lastSent()
{
    // One copy is taken, so the check for emptiness and the last entry come from the same record.
    const QJsonArray all = sent();
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

int ClientHarness::countSent(const QString& method, const QString& path)
{
    int count = 0;
    for (const QJsonValue& entry : sent()) {
        const QJsonObject request = entry.toObject();
        if (request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path)
            ++count;
    }
    return count;
}

// Text that is not JSON, or whose top level is not an object, gives an empty object rather than an
// error.
QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
