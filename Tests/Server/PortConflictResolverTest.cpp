/*
 * Checks what a PortConflictResolver says about a port, using real loopback listeners, development
 * servers and small scripts run in place of lsof. The synchronous methods block their caller up to
 * a deadline, so those tests also measure elapsed time; probeHealth runs as a task on a client
 * passed in. Tests get their resolver from resolverFor and then change a field when they need a
 * shorter limit or their own tool.
 */
#include "ServerTestSupport.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "Net/LocalHttpClient.h"
#include "Server/PortConflictResolver.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct UrlCase {
    const char* host;
    int port;
    const char* url;
};

// Blanks around the host are dropped, an IPv6 address ends up in exactly one pair of brackets, and
// the percent sign before a zone is itself escaped: fe80::1%en0 becomes [fe80::1%25en0].
const UrlCase kUrls[] = {
    {"127.0.0.1", 8000, "http://127.0.0.1:8000/health"},
    {" [::1] ", 8000, "http://[::1]:8000/health"},
    {"fe80::1%en0", 8000, "http://[fe80::1%25en0]:8000/health"},
    {"myhost.local", 9001, "http://myhost.local:9001/health"},
};

PortConflictResolver resolverFor(const QString& host, int port)
{
    return {host, port, 5.0, {}};
}

QString fakeTool(const QTemporaryDir& dir, const QByteArray& body)
{
    // The path is the same for every script in one folder, so each call replaces the tool written
    // before it.
    const QString path = dir.filePath(QStringLiteral("lsof"));
    TestFiles::writeText(path, "#!/bin/sh\n" + body + "\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}

TEST(PortConflictResolver, HealthURL)
{
    for (const UrlCase& c : kUrls) {
        const PortConflictResolver resolver = resolverFor(QString::fromUtf8(c.host), c.port);
        EXPECT_EQ(resolver.healthURLText(), QString::fromUtf8(c.url)) << c.host;
        EXPECT_EQ(resolver.healthURL().path(), QStringLiteral("/health")) << c.host;
    }
}

TEST(PortConflictResolver, BusyPortAndItsOwner)
{
    QTcpServer listener;
    // Port 0 lets the kernel pick an unused port, so parallel runs do not collide.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const int busy = listener.serverPort();
    const int free = freeLoopbackPort();

    EXPECT_TRUE(resolverFor(QStringLiteral("127.0.0.1"), busy).isPortInUseSync());
    EXPECT_FALSE(resolverFor(QStringLiteral("127.0.0.1"), free).isPortInUseSync());
    // Only IPv4 literals are probed.
    EXPECT_FALSE(resolverFor(QStringLiteral("localhost"), busy).isPortInUseSync());
    EXPECT_FALSE(resolverFor(QStringLiteral("::1"), busy).isPortInUseSync());

    // The listener lives in the test process, so the owner found must be this very process.
    EXPECT_EQ(resolverFor(QStringLiteral("127.0.0.1"), busy).findOwnerPIDSync(), static_cast<qint32>(::getpid()));
}

TEST(PortConflictResolver, VornCheckOfASilentListenerEndsAtItsLimitWithoutRunningTheEventLoop)
{
    // The kernel accepts the connection; nobody ever answers the request.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    PortConflictResolver silent = resolverFor(QStringLiteral("127.0.0.1"), listener.serverPort());
    silent.healthTimeout = 0.3;
    bool eventLoopRan = false;
    // A zero timer fires as soon as this thread's event loop turns, so the flag would reveal a
    // nested loop inside the blocking check.
    QTimer::singleShot(0, [&] { eventLoopRan = true; });

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(silent.isVORNOnPortSync());
    // Well below the default limit of 5 + 1 s: the short limit was the one in force.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_FALSE(eventLoopRan) << "the check ran the caller's event loop";
}

TEST(PortConflictResolver, OwnerLookupReadsOnlyTheFirstNumber)
{
    QTemporaryDir dir;
    struct Case {
        // With exec, sleep takes over the shell's own process, so the signal sent to the tool
        // reaches sleep itself. An ignored TERM stays ignored across exec, which is why the last
        // script has to be killed.
        QByteArray script;
        std::optional<qint32> owner;
    };
    // Output that does not begin with a number gives no owner, and neither does one too large for
    // the type: 99999999999 is above the qint32 maximum of 2147483647 and must not be cut down to
    // some other process's id.
    const Case cases[] = {
        {"printf '4242\\n4243\\n'", 4242},
        {"printf ''", std::nullopt},
        {"printf 'pid 12\\n'", std::nullopt},
        {"printf '99999999999\\n'", std::nullopt},
        // Overruns its deadline: terminated, or killed when it ignores that.
        {"exec sleep 30", std::nullopt},
        {"trap '' TERM; exec sleep 30", std::nullopt},
    };
    for (const Case& c : cases) {
        PortConflictResolver resolver = resolverFor(QStringLiteral("127.0.0.1"), 8000);
        resolver.lsofPath = fakeTool(dir, c.script);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(resolver.findOwnerPIDSync(), c.owner) << c.script.constData();
        // One 2 s deadline from the launch, and a short grace to end the tool.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << c.script.constData();
    }
}

TEST(PortConflictResolver, ProbesHealth)
{
    DevServer healthy;
    DevServer unwell({.env = {{QStringLiteral("VORN_DEV_HEALTH_STATUS"), QStringLiteral("503")}},
                      .ready = DevServer::Ready::Listening});
    LocalHttpClient client(5s);
    const HealthProbeResult ok = runTask(resolverFor(QStringLiteral("127.0.0.1"), healthy.port()).probeHealth(client));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.url, QStringLiteral("http://127.0.0.1:%1/health").arg(healthy.port()));
    EXPECT_TRUE(resolverFor(QStringLiteral("127.0.0.1"), healthy.port()).isVORNOnPortSync());

    const HealthProbeResult failing = runTask(resolverFor(QStringLiteral("127.0.0.1"), unwell.port()).probeHealth(client));
    EXPECT_FALSE(failing.ok);
    EXPECT_EQ(failing.statusCode, 503);
    // A 503 is still an answer, so it is told by the status code alone; the error description is
    // for a probe that got no answer, as with the unused port below.
    EXPECT_FALSE(failing.errorDescription.has_value());
    EXPECT_FALSE(resolverFor(QStringLiteral("127.0.0.1"), unwell.port()).isVORNOnPortSync());

    const HealthProbeResult nobody = runTask(resolverFor(QStringLiteral("127.0.0.1"), freeLoopbackPort()).probeHealth(client));
    EXPECT_FALSE(nobody.ok);
    EXPECT_FALSE(nobody.statusCode.has_value());
    EXPECT_TRUE(nobody.errorDescription.has_value());
    EXPECT_GE(nobody.latencyMs, 0);
}
