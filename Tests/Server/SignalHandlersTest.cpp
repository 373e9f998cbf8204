// The signal handlers in a real process: each of the four signals reaps and
// exits with 128 plus its number, the exit hook reaps once more, and only the
// routine of the latest install runs.
#include "Support/TestTiming.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct SignalCase {
    const char* name;
    int signal;  // 0: a normal quit
    int exitStatus;
    QStringList reaps;  // the routine's lines, in order
};

const QStringList kSignalled {QStringLiteral("reap second"), QStringLiteral("reap second")};

const SignalCase kCases[] = {
    {"term", SIGTERM, 143, kSignalled},
    {"int", SIGINT, 130, kSignalled},
    {"hup", SIGHUP, 129, kSignalled},
    {"quit_signal", SIGQUIT, 131, kSignalled},
    // Only the exit hook reaps, and it was registered once although install ran twice.
    {"normal_exit", 0, 0, {QStringLiteral("reap second")}},
};

class SignalExit : public ::testing::TestWithParam<SignalCase> {};

}

TEST_P(SignalExit, ReapsWithTheLatestRoutineAndExits)
{
    const SignalCase& c = GetParam();
    QProcess probe;
    probe.start(QStringLiteral(SIGNAL_PROBE_PATH), c.signal ? QStringList {} : QStringList {QStringLiteral("quit")});
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray output;
    if (c.signal) {
        while (!output.contains("ready\n") && probe.waitForReadyRead(scaledTimeout(std::chrono::seconds(10)).count()))
            output += probe.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << output.constData();
        ::kill(static_cast<pid_t>(probe.processId()), c.signal);
    }
    ASSERT_TRUE(probe.waitForFinished(scaledTimeout(std::chrono::seconds(10)).count()));
    output += probe.readAllStandardOutput();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), c.exitStatus);
    QStringList reaps = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    reaps.removeAll(QStringLiteral("ready"));
    EXPECT_EQ(reaps, c.reaps);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalExit, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
