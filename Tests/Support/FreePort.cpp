/*
 * Picks a random port from 20000 up to the start of the kernel's ephemeral range and walks on from
 * there, wrapping round, until one can be both locked and listened on. Where that range starts too
 * low, it takes a port from bind(0) instead, with no lock file.
 */
#include "Support/FreePort.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace {

constexpr int kLowestPort = 20000;
constexpr int kDefaultEphemeralStart = 32768;

int ephemeralRangeStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return kDefaultEphemeralStart;
    bool ok = false;
    // The file holds two numbers with a tab between: 32768 and 60999 simplify to "32768 60999",
    // and the first field gives 32768.
    const int start = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? start : kDefaultEphemeralStart;
}

// Holds the lock until the process ends (the descriptor is never closed).
bool reserve(int port)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("vorn-test-ports"));
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::number(port)));
    // The lock belongs to this open descriptor, so even a second call in this process fails on a
    // port it already holds. O_CLOEXEC keeps started programs from inheriting it.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

bool listenable(int port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
}

int ephemeralPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port: " + probe.errorString().toStdString());
    return probe.serverPort();
}

}

int freeLoopbackPort()
{
    const int end = ephemeralRangeStart();
    if (end - kLowestPort < 1000)
        return ephemeralPort();  // an unusual range: no room below it
    const int count = end - kLowestPort;
    const int first = static_cast<int>(QRandomGenerator::global()->bounded(count));
    for (int i = 0; i < count; ++i) {
        // With 12768 ports and first = 12767, i = 1 wraps to port 20000.
        const int port = kLowestPort + (first + i) % count;
        // A port reserved by a failed listen stays reserved: another process uses it.
        if (reserve(port) && listenable(port))
            return port;
    }
    throw std::runtime_error("no free loopback port below the ephemeral range");
}
