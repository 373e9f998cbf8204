#include "App/SingleInstance.h"

#include "Config/AppConfig.h"
#include "Shared/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kRetryPauseMs = 100;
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

int msecsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 1));
}

}

SingleInstance::SingleInstance(QString socketPath, QString lockPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_lockPath(std::move(lockPath))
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

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments, std::chrono::milliseconds answerTime)
{
    const Clock::time_point deadline = Clock::now() + answerTime;
    for (;;) {
        m_lock = InstanceLock::tryAcquire(m_lockPath);
        if (m_lock.isLocked())
            return Claim::primary;
        if (send(arguments, deadline))
            return Claim::handedOver;
        if (Clock::now() >= deadline)
            return Claim::noAnswer;
        QThread::msleep(kRetryPauseMs);
    }
}

// Connects, writes and waits for the acknowledgement until `deadline`: a busy
// instance answers once its main thread is free, and the arguments are sent
// only once.
bool SingleInstance::send(const QStringList& arguments, Clock::time_point deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(msecsUntil(deadline)))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(msecsUntil(deadline)))
        return false;
    while (!socket.canReadLine())
        if (Clock::now() >= deadline || !socket.waitForReadyRead(msecsUntil(deadline)))
            return false;
    return socket.readLine() == QByteArray(1, kAcknowledgement);
}

bool SingleInstance::listen()
{
    if (!m_lock.isLocked())
        return false;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // This process holds the lock, so a socket file there is left over from
    // an instance that ended without removing it.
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
            // Sent now: the handler may block the main thread (a quit reaps
            // the server) and the later start waits for this answer.
            socket->flush();
            socket->disconnectFromServer();
            // Handled once this socket's signal has returned: "--quit" closes
            // the server, which owns the socket.
            QMetaObject::invokeMethod(this, [this, arguments] {
                if (received)
                    received(arguments);
            }, Qt::QueuedConnection);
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
