/*
 * Checks that a server does not outlive an application that is killed outright and so cannot clean
 * up. A probe program plays the application: it launches the development server and prints the
 * server's process id. The test makes the server hard to end, kills the probe and waits until the
 * process has ended and its port is closed. One case first kills the helper that reaperOf() finds
 * and waits for its replacement.
 */
#include "ServerTestSupport.h"

#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Gone, or a zombie whose port the kernel has already let go.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    // The process name stands in parentheses and may itself contain spaces or brackets, so the
    // search runs from the end. In "4321 (python3) Z 1" the state letter is two places after the
    // last bracket.
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state < fields.size() && fields[state] == 'Z';
}

// Tests only that the port accepts connections. The kernel completes them for a listening socket
// even while its process is stopped, so a stopped server still counts as holding the port.
bool answers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(200);
}

struct StubbornServer {
    const char* name;
    bool ignoresTerm;
    // A stopped process does not act on SIGTERM until it is continued, but SIGKILL ends it even
    // so.
    bool stopped;
    bool reaperKilledFirst = false;  // as `pkill vorn` ends it: the application starts another
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const StubbornServer& server, std::ostream* out) { *out << server.name; }

class ServerReaperTest : public testing::TestWithParam<StubbornServer> {};

}

TEST_P(ServerReaperTest, AServerThatOutlivesAKilledApplicationEndsAndFreesItsPort)
{
    const StubbornServer& server = GetParam();
    const int port = freeLoopbackPort();
    TempHome home;
    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(VORN_DEVSERVER_DIR));
    // Written as "0" and not left out, so a value inherited from the test's own environment cannot
    // change the case.
    environment.insert(QStringLiteral("VORN_DEV_IGNORE_SIGTERM"), server.ignoresTerm ? "1" : "0");
    application.setProcessEnvironment(environment);
    application.start(QStringLiteral(REAPER_PROBE_PATH),
                      {QStringLiteral("500"), QStringLiteral("python3"), QStringLiteral(VORN_DEVSERVER_DIR "/vorn_dev_server.py"),
                       QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(application.waitForReadyRead(10000)) << application.readAllStandardError().toStdString();
    // Text that is no number converts to 0, which the next check rejects before the id is used in
    // a signal.
    const qint64 pid = application.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    // The server has to listen first; otherwise the closed port at the end would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return answers(port); }, std::chrono::seconds(20))) << "the server never listened";
    if (server.stopped) {
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    }
    if (server.reaperKilledFirst) {
        qint64 reaper = 0;
        ASSERT_TRUE(waitUntil([&] { return (reaper = reaperOf(pid)) > 0; })) << "no reaper of that name";
        ::kill(pid_t(reaper), SIGKILL);
        // Killing the application before a replacement watches the server would test a different
        // situation, so a new id is awaited.
        ASSERT_TRUE(waitUntil([&] { return reaperOf(pid) > 0 && reaperOf(pid) != reaper; })) << "not replaced";
    }

    ::kill(pid_t(application.processId()), SIGKILL);
    application.waitForFinished();

    // A process's first thread can show as ended a moment before its last one lets go of the port.
    EXPECT_TRUE(waitUntil([&] { return ended(pid) && !answers(port); }, std::chrono::seconds(10)))
        << "the server still runs, or holds its port";
    // Reached after a failed EXPECT as well, so a surviving server does not stay behind.
    if (!ended(pid)) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerReaperTest,
                         testing::Values(StubbornServer{"IgnoresSigterm", true, false},
                                         StubbornServer{"Stopped", false, true},
                                         StubbornServer{"StoppedAndIgnoresSigterm", true, true},
                                         StubbornServer{"ReaperKilledFirst", true, false, true}),
                         [](const testing::TestParamInfo<StubbornServer>& info) { return info.param.name; });
