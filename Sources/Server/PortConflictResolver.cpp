/*
 * Answers questions about one host and port by three means: a TCP connect tells whether something
 * listens, lsof names the listening process, and a request to /health tells whether a Vorn server
 * replies. The methods ending in Sync block the calling thread under their own time limits, while
 * probeHealth suspends as a coroutine. Both health checks use the URL from healthURLText and count
 * only status 200 as success.
 */
#include "Server/PortConflictResolver.h"

#include "Config/AppConfig.h"
#include "Net/LocalHttpClient.h"
#include "Server/BlockingHttpProbe.h"
#include "Shared/DecimalText.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kConnectWaitMs = 1000;
constexpr int kOwnerLookupMs = 2000;
constexpr int kToolGraceMs = 100;

int timeoutMs(double seconds)
{
    return static_cast<int>(seconds * 1000.0);
}

bool connectsWithin(int fd, const sockaddr_in& address)
{
    // On a non-blocking socket connect normally returns at once with EINPROGRESS, and the outcome
    // is known only when the socket turns writable. Other errors, such as an immediate refusal,
    // end the check here.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 || errno == EISCONN)
        return true;
    if (errno != EINPROGRESS && errno != EAGAIN && errno != EALREADY)
        return false;
    // poll, not select: any descriptor number is fine.
    pollfd wait {fd, POLLOUT, 0};
    if (::poll(&wait, 1, kConnectWaitMs) != 1)
        return false;
    // Writable does not yet mean connected: a refused connect wakes poll too and leaves its error
    // in SO_ERROR. Only a pending error of 0 proves that a listener accepted.
    int pending = -1;
    socklen_t size = sizeof(pending);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending == 0;
}

// Whole milliseconds left, never negative: 0 still looks once.
int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// Terminates a tool that overran its deadline, and kills it when it ignores that.
void endTool(QProcess& tool)
{
    tool.terminate();
    if (tool.waitForFinished(kToolGraceMs))
        return;
    tool.kill();
    // Waits again after the kill so that the child is collected before the QProcess is destroyed.
    tool.waitForFinished(kToolGraceMs);
}

std::optional<qint32> parsePID(const QByteArray& output)
{
    const QString text = QString::fromUtf8(output);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With -t lsof prints one pid per line. When several processes listen the first one is taken,
    // so "812\n944\n" gives 812.
    return DecimalText::toInt32(lines.isEmpty() ? QString() : lines.first().trimmed());
}

}

QString PortConflictResolver::healthURLText() const
{
    const QString normalized = AppConfig::normalizedURLHost(host);
    if (normalized.contains(QLatin1Char(':'))) {
        QString escaped = normalized;
        escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
        return QStringLiteral("http://[%1]:%2/health").arg(escaped).arg(port);
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(normalized);
    url.setPort(port);
    url.setPath(QStringLiteral("/health"));
    return url.toString(QUrl::FullyEncoded);
}

bool PortConflictResolver::isPortInUseSync() const
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const QByteArray literal = host.toLatin1();
    // A host name or an IPv6 address fails here and is answered with false, without any connection
    // attempt.
    if (::inet_aton(literal.constData(), &address.sin_addr) == 0)
        return false;
    // Non-blocking, so that poll and not the kernel's much longer connect timeout limits the wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool taken = connectsWithin(fd, address);
    ::close(fd);
    return taken;
}

std::optional<qint32> PortConflictResolver::findOwnerPIDSync() const
{
    const QString tool = !lsofPath.isEmpty() ? lsofPath
        : QStandardPaths::findExecutable(QStringLiteral("lsof"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin")});
    if (tool.isEmpty())
        return std::nullopt;
    QProcess lsof;
    lsof.setStandardInputFile(QProcess::nullDevice());
    lsof.start(tool, {QStringLiteral("-ti"), QStringLiteral(":%1").arg(port), QStringLiteral("-sTCP:LISTEN")});
    // One deadline from the launch covers the start and the run.
    const QDeadlineTimer deadline(kOwnerLookupMs);
    // A start that uses up 300 ms leaves about 1700 ms for the run.
    if (!lsof.waitForStarted(remainingMs(deadline)))
        return std::nullopt;
    if (!lsof.waitForFinished(remainingMs(deadline))) {
        endTool(lsof);
        return std::nullopt;
    }
    return parsePID(lsof.readAllStandardOutput());
}

bool PortConflictResolver::isVORNOnPortSync() const
{
    const auto limit = std::chrono::milliseconds(timeoutMs(healthTimeout));
    // The outer wait is one second longer than the request's own limit, so the request can time
    // out by itself first: 5.0 s gives 5000 ms and 6000 ms.
    const auto wait = std::chrono::milliseconds(timeoutMs(healthTimeout + 1.0));
    return BlockingHttpProbe::status(healthURL(), limit, wait) == 200;
}

QCoro::Task<HealthProbeResult> PortConflictResolver::probeHealth(LocalHttpClient& client) const
{
    QElapsedTimer clock;
    clock.start();
    HealthProbeResult result;
    result.url = healthURLText();
    client.setTransferTimeout(std::chrono::milliseconds(timeoutMs(healthTimeout)));
    auto asking = client.send({.url = healthURL()});
    const LocalHttpClient::Reply reply = co_await std::move(asking);
    result.latencyMs = std::max<qint64>(0, clock.elapsed());
    // A status, whatever its value, means that an answer came, so a 503 gives ok = false with a
    // status code and no error text. Only a reply without a status carries the client's error.
    if (reply.status) {
        result.statusCode = *reply.status;
        result.ok = *result.statusCode == 200;
    } else {
        result.errorDescription = reply.error;
    }
    co_return result;
}
