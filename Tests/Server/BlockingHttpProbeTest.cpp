#include "ServerTestSupport.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"

#include "Server/BlockingHttpProbe.h"

#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(BlockingHttpProbe, AnswersTheStatusThatCameInTime)
{
    DevServer healthy;
    DevServer unwell({.env = {{QStringLiteral("VORN_DEV_HEALTH_STATUS"), QStringLiteral("503")}},
                      .ready = DevServer::Ready::Listening});
    EXPECT_EQ(BlockingHttpProbe::status(healthy.url(QStringLiteral("/health")), 5s, 6s), 200);
    EXPECT_EQ(BlockingHttpProbe::status(unwell.url(QStringLiteral("/health")), 5s, 6s), 503);
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/health").arg(freeLoopbackPort()));
    EXPECT_EQ(BlockingHttpProbe::status(nobody, 5s, 6s), std::nullopt);
}

TEST(BlockingHttpProbe, GivesUpAtTheWaitWhileTheRequestRunsOn)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/health").arg(silent.serverPort()));
    // The request would run 30 s; the caller waits only briefly, then again,
    // and the abandoned requests finish later on their own.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(BlockingHttpProbe::status(url, 30s, 200ms), std::nullopt) << attempt;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << attempt;
    }
}

namespace {

struct ExitRow {
    const char* name;
    QStringList arguments;
    int status;
};

void PrintTo(const ExitRow& row, std::ostream* out)
{
    *out << row.name;
}

class BlockingHttpProbeExit : public ::testing::TestWithParam<ExitRow> {};

}

// A request still running when the application object goes is ended with its
// thread: left running while Qt's globals are torn down, it could crash the
// process on its way out. A termination signal leaves the same way, so the
// process ends with the signal's status and no fault, every time.
TEST_P(BlockingHttpProbeExit, StopsItsThreadWithTheApplication)
{
    const ExitRow& row = GetParam();
    for (int run = 0; run < 20; ++run) {
        QProcess probe;
        probe.start(QStringLiteral(HTTP_PROBE_EXIT_PATH), row.arguments);
        ASSERT_TRUE(probe.waitForFinished(30000)) << run;
        const std::string output = probe.readAllStandardOutput().toStdString();
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << run << ": signal " << probe.exitCode();
        EXPECT_EQ(probe.exitCode(), row.status) << run;
        ASSERT_EQ(output, "while it runs: 1\nafter the application: 0\n") << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Exits, BlockingHttpProbeExit,
                         ::testing::Values(ExitRow {"application_goes", {}, 0},
                                           ExitRow {"sigterm", {QStringLiteral("signal")}, 143}),
                         [](const auto& info) { return std::string(info.param.name); });
