// The built application as a real process in a temporary home, against the
// development server it supervises: the launch without a window, the control
// commands of vorn-cli, the termination signals, the single instance, the
// first run and the updater worker's malformed invocation.
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Shared/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kBin = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/");

struct Reply {
    int exitCode = -1;
    QJsonObject json;
};

Reply cli(const QString& command)
{
    QProcess tool;
    tool.start(kBin + QStringLiteral("vorn-cli"), {command});
    tool.waitForFinished(40000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QJsonDocument::fromJson(tool.readAllStandardOutput()).object()};
}

QString stateOf(const Reply& reply)
{
    return reply.json.value(QStringLiteral("state")).toString();
}

bool processGone(qint64 pid)
{
    return pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Gone, or a zombie waiting for whoever adopted it to reap it.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return processGone(pid);
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && line.mid(name + 2, 1) == "Z";
}

// A home in which vorn runs unattended: the shell-path question already
// answered, and (unless a first run) a configuration for a free loopback port.
class ShellHome {
public:
    explicit ShellHome(bool configured = true)
    {
        AtomicFile::write(QDir(support()).filePath(QStringLiteral("cli-path-prefs.json")),
                          R"({"suppressShellPathPrompt":true})");
        home.setEnv("VORN_BASE_PATH", QFile::encodeName(base()));
        if (!configured)
            return;
        port = freeLoopbackPort();
        QDir().mkpath(base());
        const QJsonObject server {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port}};
        AtomicFile::write(settings(), QJsonDocument(QJsonObject {{QStringLiteral("server"), server}}).toJson());
    }

    QString support() const
    {
        const QString folder = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
        QDir().mkpath(folder);
        return folder;
    }
    QString base() const { return home.file(QStringLiteral("base")); }
    QString settings() const { return QDir(base()).filePath(QStringLiteral("settings.json")); }
    QString controlSocket() const { return QDir(support()).filePath(QStringLiteral("control.sock")); }
    QString instanceSocket() const { return QDir(support()).filePath(QStringLiteral("instance.sock")); }

    TempHome home;
    int port = 0;
};

// vorn with its standard error collected.
class Vorn {
public:
    explicit Vorn(const QStringList& arguments = {})
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(kBin + QStringLiteral("vorn"), arguments);
        process.waitForStarted();
    }
    ~Vorn()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString log()
    {
        output += QString::fromUtf8(process.readAllStandardError());
        return output;
    }
    // Waits for the server to report running and answers its process id.
    qint64 runningServer()
    {
        Reply status;
        if (!waitUntil([&] { return stateOf(status = cli(QStringLiteral("status"))) == QLatin1String("running"); }, 30s))
            return 0;
        return status.json.value(QStringLiteral("pid")).toInteger();
    }
    int exitAfter(int signal)
    {
        ::kill(static_cast<pid_t>(process.processId()), signal);
        if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QProcess process;
    QString output;
};

}

TEST(AppShellProcess, LaunchesWithoutAWindowAndAnswersEveryControlCommand)
{
    ShellHome home;
    Vorn vorn;
    const qint64 first = vorn.runningServer();
    ASSERT_GT(first, 0) << vorn.log().toStdString();
    EXPECT_FALSE(vorn.log().contains(QStringLiteral("main window opened"))) << "a window opened at launch";

    const Reply stopped = cli(QStringLiteral("stop"));
    EXPECT_EQ(stopped.exitCode, 0);
    EXPECT_EQ(stopped.json, (QJsonObject {{"ok", true}, {"status", "stopped"}, {"state", "stopped"},
                                          {"host", "127.0.0.1"}, {"port", home.port}, {"message", "Vorn stopped"}}));
    EXPECT_TRUE(waitUntil([&] { return processGone(first); }, 5s));

    const Reply started = cli(QStringLiteral("start"));
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.json.value(QStringLiteral("status")), QStringLiteral("starting"));
    const Reply again = cli(QStringLiteral("start"));
    EXPECT_EQ(again.json.value(QStringLiteral("status")), QStringLiteral("running"));
    EXPECT_EQ(again.json.value(QStringLiteral("pid")), started.json.value(QStringLiteral("pid")));

    const Reply restarted = cli(QStringLiteral("restart"));
    EXPECT_EQ(restarted.json.value(QStringLiteral("status")), QStringLiteral("starting"));
    EXPECT_NE(restarted.json.value(QStringLiteral("pid")), started.json.value(QStringLiteral("pid")));

    // Another program takes the port while the server is stopped.
    ASSERT_EQ(cli(QStringLiteral("stop")).exitCode, 0);
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(home.port)));
    const Reply conflict = cli(QStringLiteral("start"));
    EXPECT_EQ(conflict.exitCode, 1);
    EXPECT_EQ(conflict.json, (QJsonObject {{"ok", false}, {"status", "port_conflict"}, {"state", "failed"},
                                           {"host", "127.0.0.1"}, {"port", home.port},
                                           {"message", QStringLiteral("Port %1 is in use by PID %2.").arg(home.port).arg(::getpid())}}));
    holder.close();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

TEST(AppShellProcess, ASecondStartOpensTheMainWindowOfTheFirstAndEnds)
{
    ShellHome home;
    Vorn vorn;
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();

    for (const QStringList& arguments : {QStringList {}, QStringList {QStringLiteral("vornapp://main")}}) {
        QProcess second;
        second.start(kBin + QStringLiteral("vorn"), arguments);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return vorn.log().count(QStringLiteral("Vorn: main window opened")) == 1; }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

TEST(AppShellProcess, AFirstStartFromTheMainWindowLinkOpensIt)
{
    ShellHome home;
    Vorn vorn({QStringLiteral("vornapp://main")});
    ASSERT_GT(vorn.runningServer(), 0) << vorn.log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return vorn.log().count(QStringLiteral("Vorn: main window opened")) == 1; }, 10s))
        << vorn.log().toStdString();
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

namespace {

struct SignalRow {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const SignalRow& row, std::ostream* out)
{
    *out << row.name;
}

class AppShellSignal : public ::testing::TestWithParam<SignalRow> {};

}

TEST_P(AppShellSignal, RunsTheTerminationSequenceAndExitsWithTheSignalsStatus)
{
    const SignalRow& row = GetParam();
    ShellHome home;
    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    ASSERT_TRUE(QFileInfo::exists(home.controlSocket()));

    EXPECT_EQ(vorn.exitAfter(row.signal), row.status);
    EXPECT_TRUE(waitUntil([&] { return processGone(server); }, 3s)) << "the server outlived vorn";
    EXPECT_FALSE(QFileInfo::exists(home.controlSocket()));
    EXPECT_FALSE(QFileInfo::exists(home.instanceSocket()));
}

// A crash or a kill leaves no handler to stop the server: the server learns of
// its parent's death from the kernel and ends by itself.
TEST(AppShellProcess, AKilledApplicationLeavesNoServerBehind)
{
    ShellHome home;
    Vorn vorn;
    const qint64 server = vorn.runningServer();
    ASSERT_GT(server, 0) << vorn.log().toStdString();
    ::kill(static_cast<pid_t>(vorn.process.processId()), SIGKILL);
    ASSERT_TRUE(vorn.process.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return processEnded(server); }, 5s)) << "the server outlived a killed vorn";
}

INSTANTIATE_TEST_SUITE_P(Signals, AppShellSignal,
                         ::testing::Values(SignalRow {"term", SIGTERM, 143}, SignalRow {"int", SIGINT, 130},
                                           SignalRow {"hup", SIGHUP, 129}, SignalRow {"quit", SIGQUIT, 131}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppShellProcess, AFirstRunStartsNoServerAndTheSocketAnswersUnavailable)
{
    ShellHome home(false);
    Vorn vorn;
    ASSERT_TRUE(waitUntil([&] { return vorn.log().contains(QStringLiteral("showing the first-run window")); }, 15s))
        << vorn.log().toStdString();
    const Reply status = cli(QStringLiteral("status"));
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_EQ(status.json.value(QStringLiteral("status")), QStringLiteral("unavailable"));
    const Reply start = cli(QStringLiteral("start"));
    EXPECT_EQ(start.json.value(QStringLiteral("status")), QStringLiteral("unavailable"));
    EXPECT_FALSE(QFileInfo::exists(home.settings())) << "a server ran and wrote its configuration";
    EXPECT_EQ(vorn.exitAfter(SIGTERM), 143);
}

TEST(AppShellProcess, AMalformedWorkerInvocationExitsOneBeforeAnyWindowSystemIsNeeded)
{
    TempHome home;
    // A platform that does not exist: had the application object been made, it would abort.
    home.setEnv("QT_QPA_PLATFORM", QByteArray("no-such-platform"));
    QProcess vorn;
    vorn.start(kBin + QStringLiteral("vorn"), {QStringLiteral("--vorn-update-worker"), QStringLiteral("1"), QStringLiteral("x")});
    ASSERT_TRUE(vorn.waitForFinished(15000));
    EXPECT_EQ(vorn.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorn.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(vorn.readAllStandardError()).contains(QStringLiteral("Vorn: invalid updater worker invocation: ")));
}
