#include "AdminServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

const QString kKey = QStringLiteral("operations-key");

DevServer::Options optionsFor(double workSpeed)
{
    DevServer::Options options;
    options.apiKey = kKey;
    options.env.insert(QStringLiteral("VORN_DEV_WORK_SPEED"), QString::number(workSpeed));
    return options;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a file that does not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// The client reads server.port(), so server must stay declared before client in the class.
AdminServer::AdminServer(double workSpeed)
    : server(optionsFor(workSpeed))
    , client(QStringLiteral("127.0.0.1"), server.port(), kKey)
{
}

QString AdminServer::modelDir() const
{
    return server.basePath() + QStringLiteral("/models");
}

QString AdminServer::addModel(const QString& name, const QJsonObject& config, qint64 weightBytes) const
{
    const QString folder = modelDir() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/config.json"), QJsonDocument(config).toJson());
    // The weights are filler bytes, so only their size matters.
    writeFile(folder + QStringLiteral("/model.safetensors"), QByteArray(weightBytes, '\x5a'));
    return folder;
}
