#include "App/SingleInstance.h"

#include "Config/AppConfig.h"
#include "Shared/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kRetryPauseMs = 100;
constexpr qint64 kMaxMessageBytes = 64 * 1024;
// The holder answers the arguments with this byte; the sender confirms with
// the same byte that it is still there to report success. Only confirmed
// arguments are carried out, so a sender that gave up on a busy or stopped
// holder never has its request run afterwards.
const char kAcknowledgement = '\n';
const char kConfirmation = '\n';

struct Request {
    QStringList arguments;
    ActivationToken token;
};

// One line ended by a newline: the Wayland token, the startup id, then the
// arguments, separated by NUL bytes.
QByteArray encode(const Request& request)
{
    const QStringList fields = QStringList {request.token.wayland, request.token.startupId} + request.arguments;
    return fields.join(QChar(u'\0')).toUtf8() + '\n';
}

Request decode(QByteArray line)
{
    line.chop(1);
    QStringList fields = QString::fromUtf8(line).split(QChar(u'\0'), Qt::KeepEmptyParts);
    while (fields.size() < 2)
        fields << QString();
    return {fields.mid(2), {fields.at(0), fields.at(1)}};
}

int msecsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 1));
}


// The sender side works on a plain descriptor, so a later start hands over
// before (and without) any application object or display.
class Connection {
public:
    Connection(const QString& socketPath, Clock::time_point deadline) : m_deadline(deadline)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A full backlog refuses at once (EAGAIN): the caller tries again.
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool writeAll(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            if (!waitFor(POLLOUT))
                return false;
            // MSG_NOSIGNAL: a holder that has gone away must not raise SIGPIPE.
            const ssize_t sent = ::send(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            done += std::max<ssize_t>(sent, 0);
        }
        return true;
    }

    std::optional<char> readByte()
    {
        for (;;) {
            if (!waitFor(POLLIN))
                return std::nullopt;
            char byte = 0;
            const ssize_t got = ::recv(m_fd, &byte, 1, 0);
            if (got == 1)
                return byte;
            if (got == 0 || (errno != EAGAIN && errno != EINTR))
                return std::nullopt;
        }
    }

private:
    bool waitFor(short events) const
    {
        pollfd waiting {m_fd, events, 0};
        int ready;
        do
            ready = ::poll(&waiting, 1, msecsUntil(m_deadline));
        while (ready < 0 && errno == EINTR && Clock::now() < m_deadline);
        return ready > 0 && (waiting.revents & events) && Clock::now() <= m_deadline;
    }

    Clock::time_point m_deadline;
    int m_fd = -1;
};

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
    return QDir(AppConfig::appSupportPath()).filePath(QStringLiteral("instance.sock"));
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments, std::chrono::milliseconds answerTime)
{
    const Clock::time_point deadline = Clock::now() + answerTime;
    const QByteArray message = encode({arguments, ActivationToken::fromEnvironment()});
    for (;;) {
        m_lock = InstanceLock::tryAcquire(m_lockPath);
        if (m_lock.isLocked())
            return Claim::primary;
        if (send(message, deadline))
            return Claim::handedOver;
        if (Clock::now() >= deadline)
            return Claim::noAnswer;
        QThread::msleep(kRetryPauseMs);
    }
}

// Connects, writes and waits for the acknowledgement until `deadline`: a busy
// instance answers once its main thread is free, and the arguments are sent
// only once. Past the deadline the connection is closed unconfirmed, and the
// holder drops what it reads from it.
bool SingleInstance::send(const QByteArray& message, Clock::time_point deadline) const
{
    Connection connection(m_socketPath, deadline);
    if (!connection.isOpen() || !connection.writeAll(message))
        return false;
    if (connection.readByte() != kAcknowledgement)
        return false;
    return connection.writeAll(QByteArray(1, kConfirmation));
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
        // The arguments, once read and acknowledged; carried out only when
        // the sender confirms that it is still waiting.
        auto pending = std::make_shared<std::optional<Request>>();
        connect(socket, &QLocalSocket::disconnected, socket, [socket, pending] {
            if (pending->has_value())
                qCInfo(lcApp) << "Vorn: a later start gave up before its request was taken; dropped";
            socket->deleteLater();
        });
        // A sender that never confirms is not kept waiting on forever.
        QTimer::singleShot(defaultAnswerTime, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxMessageBytes);
                if (!pending->has_value()) {
                    *pending = decode(line);
                    socket->write(QByteArray(1, kAcknowledgement));
                    socket->flush();
                    continue;
                }
                if (line != QByteArray(1, kConfirmation)) {
                    socket->abort();
                    return;
                }
                const Request request = **pending;
                pending->reset();
                socket->disconnectFromServer();
                // Handled once this socket's signal has returned: "--quit"
                // closes the server, which owns the socket.
                QMetaObject::invokeMethod(this, [this, request] {
                    if (received)
                        received(request.arguments, request.token);
                }, Qt::QueuedConnection);
                return;
            }
            if (socket->bytesAvailable() > kMaxMessageBytes)
                socket->abort();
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
