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

// A request still running when the application object goes is ended with its
// thread: left running while Qt's globals are torn down, it could crash the
// process on its way out.
TEST(BlockingHttpProbe, StopsItsThreadWithTheApplication)
{
    QProcess probe;
    probe.start(QStringLiteral(HTTP_PROBE_EXIT_PATH), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const std::string output = probe.readAllStandardOutput().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(output, "while it runs: 1\nafter the application: 0\n");
}
