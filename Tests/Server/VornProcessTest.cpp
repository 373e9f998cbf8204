// The built application and its command-line tool as real processes: the
// launch writes the shim, the control socket answers vorn-cli (also through
// that shim), and a termination signal reaps the server.
#include "ServerTestSupport.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Shared/TestHarness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kBin = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/");

struct CliResult {
    int exitCode = -1;
    QByteArray output;
};

CliResult runCli(const QStringList& arguments, const QString& program = kBin + QStringLiteral("vorn-cli"))
{
    QProcess cli;
    cli.start(program, arguments);
    cli.waitForFinished(40000);
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput()};
}

// A fresh home has no PATH block, so the launch would stop at the shell-path
// question; these children run unattended, so they have already answered it.
void suppressShellPathPrompt(const TempHome& home)
{
    const QString folder = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
    QDir().mkpath(folder);
    QFile prefs(QDir(folder).filePath(QStringLiteral("cli-path-prefs.json")));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"suppressShellPathPrompt":true})");
}

bool listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return socket.waitForConnected(500);
}

// A settings file for a free loopback port under a base path in `home`.
int configureServer(TempHome& home)
{
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    writeServerSettings(base, port);
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    return port;
}

void startVorn(QProcess& vorn)
{
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorn.start(kBin + QStringLiteral("vorn"));
}

class VornProcess : public ::testing::TestWithParam<bool> {};

}

TEST_P(VornProcess, CliStatusThenTermReapsTheServer)
{
    TempHome home;
    const int port = configureServer(home);
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", GetParam() ? std::optional<QByteArray>("1") : std::nullopt);
    suppressShellPathPrompt(home);

    EXPECT_EQ(runCli({QStringLiteral("status")}).exitCode, 1) << "no Vorn is running yet";

    QProcess vorn;
    startVorn(vorn);
    ASSERT_TRUE(vorn.waitForStarted());

    QJsonObject reply;
    CliResult status;
    ASSERT_TRUE(waitUntil([&] {
        status = runCli({QStringLiteral("status")});
        reply = QJsonDocument::fromJson(status.output).object();
        return reply.value(QStringLiteral("state")).toString() == QLatin1String("running");
    }, 30s)) << status.output.constData();
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.output.endsWith('\n'));
    EXPECT_EQ(reply.value(QStringLiteral("ok")), true);
    EXPECT_EQ(reply.value(QStringLiteral("status")), QStringLiteral("ok"));
    EXPECT_EQ(reply.value(QStringLiteral("host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reply.value(QStringLiteral("port")), port);
    EXPECT_FALSE(reply.contains(QStringLiteral("message")));
    const qint64 serverPid = reply.value(QStringLiteral("pid")).toInteger();
    ASSERT_TRUE(processAlive(serverPid));
    EXPECT_EQ(runCli({QStringLiteral("START")}).exitCode, 2) << "no control word: the server's tool refuses it";
    // The shim the launch wrote into this home reaches the same application.
    const CliResult viaShim = runCli({QStringLiteral("status")}, home.file(QStringLiteral(".vorn/bin/vorn")));
    EXPECT_EQ(viaShim.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(viaShim.output).object().value(QStringLiteral("pid")).toInteger(), serverPid);

    const auto signalled = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(vorn.processId()), SIGTERM);
    ASSERT_TRUE(vorn.waitForFinished(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 6500ms);
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorn.exitCode(), 143);
    EXPECT_TRUE(waitUntil([&] { return !processAlive(serverPid); }, 2s)) << "the server outlived vorn";
}

INSTANTIATE_TEST_SUITE_P(Children, VornProcess, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "ignoring_term" : "plain"); });

namespace {

// How a killed Vorn's SIGTERM-deaf server is left for the next launch.
struct KilledLaunch {
    const char* name;
    bool reaperKilledFirst;  // and replaced by the application before it is killed
    bool reaperKilledWithIt;  // `pkill -9 vorn`: nothing of the first launch ends the server
};

void PrintTo(const KilledLaunch& c, std::ostream* os) { *os << c.name; }

class RelaunchAfterAKill : public ::testing::TestWithParam<KilledLaunch> {};

// Whether a process still maps the application's libraries: a reaper that is
// only a forked copy of the application keeps them all the day long.
bool holdsTheApplication(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("libQt6Core");
}

// Whether the server's reaper comes to hold none of them: it bears its name
// from the fork on, and is a copy of the application until its exec.
bool reaperLetsTheApplicationGo(qint64 server)
{
    return waitUntil([&] { return reaperOf(server) > 0 && !holdsTheApplication(reaperOf(server)); }, 10s);
}

// The server's pid once `vorn status` says running with a server other than `not`.
qint64 runningServer(qint64 notPid, std::chrono::milliseconds limit)
{
    qint64 pid = 0;
    waitUntil([&] {
        const QJsonObject reply = QJsonDocument::fromJson(runCli({QStringLiteral("status")}).output).object();
        pid = reply.value(QStringLiteral("pid")).toInteger();
        return reply.value(QStringLiteral("state")).toString() == QLatin1String("running") && pid != notPid;
    }, limit);
    return pid;
}

}

TEST_P(RelaunchAfterAKill, TheNextLaunchReachesRunningWithinTheGrace)
{
    TempHome home;
    configureServer(home);
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", "1");
    suppressShellPathPrompt(home);
    QProcess vorn;
    startVorn(vorn);
    const qint64 server = runningServer(0, 30s);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(waitUntil([&] { return reaperOf(server) > 0; })) << "no reaper named vorn-reaper";
    EXPECT_TRUE(reaperLetsTheApplicationGo(server)) << "the reaper is a forked copy of the application";
    if (GetParam().reaperKilledFirst) {
        const qint64 first = reaperOf(server);
        ::kill(pid_t(first), SIGKILL);
        ASSERT_TRUE(waitUntil([&] { return reaperOf(server) > 0 && reaperOf(server) != first; })) << "not replaced";
        EXPECT_TRUE(reaperLetsTheApplicationGo(server)) << "the reaper that replaced it is a forked copy";
    }
    const qint64 reaper = reaperOf(server);
    ::kill(pid_t(vorn.processId()), SIGKILL);
    if (GetParam().reaperKilledWithIt)
        ::kill(pid_t(reaper), SIGKILL);
    ASSERT_TRUE(vorn.waitForFinished(10000));
    std::this_thread::sleep_for(500ms);  // the user starts it again at once

    QProcess next;
    startVorn(next);
    // The stop grace (10 s) and a margin for a loaded machine.
    const qint64 nextServer = runningServer(server, 25s);
    EXPECT_GT(nextServer, 0) << runCli({QStringLiteral("status")}).output.constData();
    EXPECT_FALSE(processAlive(server));
    ::kill(pid_t(next.processId()), SIGTERM);
    EXPECT_TRUE(next.waitForFinished(15000));
    if (processAlive(server))
        ::kill(pid_t(server), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Kills, RelaunchAfterAKill,
                         ::testing::Values(KilledLaunch {"relaunch_half_a_second_after", false, false},
                                           KilledLaunch {"reaper_killed_first", true, false},
                                           KilledLaunch {"both_killed", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VornProcessUnderHarness, BootstrapsTheServerButWritesNoShimAndOpensNoSocket)
{
    TempHome home;
    const int port = configureServer(home);
    home.setEnv(TestHarness::variable, QByteArray("1"));

    QProcess vorn;
    startVorn(vorn);
    ASSERT_TRUE(vorn.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return listening(port); }, 30s)) << "the server was not started";
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".vorn/bin/vorn"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(home.dataHome()).filePath(QStringLiteral("Vorn/control.sock"))));
    EXPECT_EQ(runCli({QStringLiteral("status")}).exitCode, 1);

    ::kill(static_cast<pid_t>(vorn.processId()), SIGTERM);
    ASSERT_TRUE(vorn.waitForFinished(10000));
}

TEST(VornProcessUnderHarness, LogLinesBeginWithVornOnStandardError)
{
    TempHome home;
    const int port = configureServer(home);
    home.setEnv(TestHarness::variable, QByteArray("1"));
    home.setEnv("VORN_DEV_HEALTH_STATUS", QByteArray("503"));
    // The tray's status poll is a health sign of its own; it fails too, so no probe is suppressed.
    home.setEnv("VORN_DEV_PATH_FAULTS", QByteArray(R"({"GET /api/status": {"status": 503}})"));

    QProcess vorn;
    vorn.start(kBin + QStringLiteral("vorn"));
    ASSERT_TRUE(vorn.waitForStarted());
    QByteArray errors;
    EXPECT_TRUE(waitUntil([&] {
        errors += vorn.readAllStandardError();
        return errors.contains(" status=503 ");
    }, 30s)) << errors.constData();
    ::kill(static_cast<pid_t>(vorn.processId()), SIGTERM);
    ASSERT_TRUE(vorn.waitForFinished(10000));
    errors += vorn.readAllStandardError();

    // While starting, failures are not counted.
    const QRegularExpression probeLine(QStringLiteral(
        "^Vorn: health probe failed url=http://127\\.0\\.0\\.1:%1/health latency_ms=\\d+ status=503 "
        "error=none failures=0 suppressed_by_recent_status=false$").arg(port));
    int probeLines = 0;
    for (const QByteArray& line : errors.split('\n')) {
        EXPECT_FALSE(line.startsWith("vorn.")) << line.constData();
        probeLines += probeLine.match(QString::fromUtf8(line)).hasMatch();
    }
    EXPECT_GE(probeLines, 1) << errors.constData();
}
