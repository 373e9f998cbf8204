/*
 * Helpers shared by the server tests: they write a settings file, look up processes in /proc and
 * talk to a Unix control socket. The /proc checks treat a zombie as dead, because it keeps its id
 * until its parent collects it.
 */
#include "ServerTestSupport.h"

#include "Support/RunTask.h"

#include "Shared/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <csignal>
#include <future>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

void writeServerSettings(const QString& basePath, int port, const QString& host)
{
    QDir().mkpath(basePath);
    const QJsonObject settings {{QStringLiteral("server"), QJsonObject {{QStringLiteral("host"), host},
                                                                       {QStringLiteral("port"), port}}}};
    AtomicFile::write(QDir(basePath).filePath(QStringLiteral("settings.json")), QJsonDocument(settings).toJson());
}

bool processAlive(qint64 pid)
{
    // Signal 0 only tests whether the process can be signalled. Zero and negative ids are refused
    // first because kill() would take them as process groups.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

// The blocking socket calls run on their own thread while the caller waits in waitUntil(). A
// failed connection gives an empty reply, just like a peer that closes without answering; running
// out of time throws.
QByteArray exchange(const QString& socketPath, const QByteArray& request, bool closeWrite,
                    std::chrono::milliseconds limit)
{
    auto future = std::async(std::launch::async, [socketPath, request, closeWrite] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::copy(path.begin(), path.end(), address.sun_path);
        QByteArray reply;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            (void)::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
            // Closing only the sending half tells the peer that the request is complete, while the
            // reply can still be read.
            if (closeWrite)
                ::shutdown(fd, SHUT_WR);
            char chunk[4096];
            ssize_t count = 0;
            // Reads until the peer closes or an error occurs, so a peer that answers but keeps the
            // connection open runs into the limit.
            while ((count = ::read(fd, chunk, sizeof(chunk))) > 0)
                reply.append(chunk, count);
        }
        ::close(fd);
        return reply;
    });
    if (!waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, limit))
        throw std::runtime_error("no answer from the control socket in time");
    return future.get();
}

// The process named "vorn-reaper" that holds a pidfd of `server`; 0 when none does.
qint64 reaperOf(qint64 server)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "vorn-reaper")
            continue;
        // The lookup relies on the helper holding its pidfd as descriptor 4; under another number
        // it would not be found.
        QFile pidfd(QStringLiteral("/proc/%1/fdinfo/4").arg(entry));
        // The line breaks on both sides make the id match as a whole: looking for 432 must not
        // find 4321.
        if (pidfd.open(QIODevice::ReadOnly) && pidfd.readAll().contains("\nPid:\t" + QByteArray::number(server) + "\n"))
            return entry.toLongLong();
    }
    return 0;
}
