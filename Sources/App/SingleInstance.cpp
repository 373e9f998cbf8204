#include "App/SingleInstance.h"

#include "Config/AppConfig.h"
#include "Config/PrivateFolder.h"
#include "Shared/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kExchangeMs = 3000;
constexpr qint64 kMaxMessageBytes = 64 * 1024;
const char kAcknowledgement = '\n';

// One line of arguments separated by NUL bytes, ended by a newline.
QByteArray encode(const QStringList& arguments)
{
    return arguments.join(QChar(u'\0')).toUtf8() + '\n';
}

QStringList decode(QByteArray line)
{
    line.chop(1);
    return QString::fromUtf8(line).split(QChar(u'\0'), Qt::KeepEmptyParts);
}

}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    close();
}

QString SingleInstance::defaultSocketPath()
{
    return QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("instance.sock"));
}

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments)
{
    // Two processes starting at once take turns, so only one of them listens.
    PrivateFolder::create(QFileInfo(m_socketPath).path());
    QLockFile turn(m_socketPath + QStringLiteral(".lock"));
    turn.tryLock(kExchangeMs);
    if (send(arguments))
        return true;
    return !listen() && send(arguments);
}

bool SingleInstance::send(const QStringList& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(kExchangeMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kExchangeMs))
            return false;
    return socket.readLine() == QByteArray(1, kAcknowledgement);
}

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nothing answered on the path, so a file there is left over from a
    // process that ended without closing it.
    QLocalServer::removeServer(m_socketPath);
    if (!server->listen(m_socketPath)) {
        qCWarning(lcApp).noquote() << "Vorn: single-instance socket failed —" << server->errorString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    m_server = std::move(server);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            const QStringList arguments = decode(socket->readLine(kMaxMessageBytes));
            socket->write(QByteArray(1, kAcknowledgement));
            socket->disconnectFromServer();
            if (received)
                received(arguments);
        });
    }
}

void SingleInstance::close()
{
    if (!m_server)
        return;
    m_server->close();  // removes the socket file
    m_server.reset();
}
