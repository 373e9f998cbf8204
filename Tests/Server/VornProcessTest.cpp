// The built application and its command-line tool as real processes: the
// control socket answers vorn-cli, and a termination signal reaps the server.
#include "ServerTestSupport.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

const QString kBin = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/");

struct CliResult {
    int exitCode = -1;
    QByteArray output;
};

CliResult runCli(const QStringList& arguments)
{
    QProcess cli;
    cli.start(kBin + QStringLiteral("vorn-cli"), arguments);
    cli.waitForFinished(40000);
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput()};
}

class VornProcess : public ::testing::TestWithParam<bool> {};

}

TEST_P(VornProcess, CliStatusThenTermReapsTheServer)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    writeServerSettings(base, port);
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", GetParam() ? std::optional<QByteArray>("1") : std::nullopt);

    EXPECT_EQ(runCli({QStringLiteral("status")}).exitCode, 1) << "no Vorn is running yet";

    QProcess vorn;
    vorn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vorn.start(kBin + QStringLiteral("vorn"));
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
    EXPECT_EQ(runCli({QStringLiteral("START")}).exitCode, 1);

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
