// The built application ended by a termination signal at moments of its start
// where objects and threads are still at work: it leaves through its event
// loop with 128 plus the signal's number, never by a fault.
#include "AppShellHarness.h"

#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// "NormalExit" with the status, or the signal that ended it, for the messages.
std::string ending(const QProcess& process)
{
    return (process.exitStatus() == QProcess::NormalExit ? "status " : "signal ")
        + std::to_string(process.exitCode());
}

struct DelayRow {
    const char* name;
    std::chrono::milliseconds delay;
};

void PrintTo(const DelayRow& row, std::ostream* out)
{
    *out << row.name;
}

class SignalOnAHeldPort : public ::testing::TestWithParam<DelayRow> {};

struct EarlyRow {
    const char* name;
    int signal;
};

void PrintTo(const EarlyRow& row, std::ostream* out)
{
    *out << row.name;
}

class SignalDuringStartUp : public ::testing::TestWithParam<EarlyRow> {};

}

// The port is held by a listener that takes every connection and never
// answers: the start's probes of it are still running when the signal comes.
TEST_P(SignalOnAHeldPort, EndsWithTheSignalsStatusEveryTime)
{
    const DelayRow& row = GetParam();
    for (int run = 0; run < 2; ++run) {
        ShellHome home;
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, static_cast<quint16>(home.port)));
        Vorn vorn;
        waitUntil([] { return false; }, row.delay);
        ::kill(static_cast<pid_t>(vorn.process.processId()), SIGTERM);
        ASSERT_TRUE(vorn.process.waitForFinished(20000)) << run;
        EXPECT_EQ(ending(vorn.process), "status 143") << run << "\n" << vorn.log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, SignalOnAHeldPort,
                         ::testing::Values(DelayRow {"ms300", 300ms}, DelayRow {"s1", 1s}, DelayRow {"s2", 2s},
                                           DelayRow {"s4", 4s}),
                         [](const auto& info) { return std::string(info.param.name); });

// The instance socket is made after the application object and before the
// event loop runs: a signal then, before any window, tray or server exists,
// waits for the loop and ends the application with its status.
TEST_P(SignalDuringStartUp, EndsWithTheSignalsStatus)
{
    const EarlyRow& row = GetParam();
    for (int run = 0; run < 5; ++run) {
        ShellHome home;
        Vorn vorn;
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(home.instanceSocket()); }, 20s)) << vorn.log().toStdString();
        ::kill(static_cast<pid_t>(vorn.process.processId()), row.signal);
        ASSERT_TRUE(vorn.process.waitForFinished(20000)) << run;
        EXPECT_EQ(ending(vorn.process), "status " + std::to_string(128 + row.signal)) << run << "\n"
                                                                                      << vorn.log().toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.instanceSocket())) << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringStartUp,
                         ::testing::Values(EarlyRow {"term", SIGTERM}, EarlyRow {"int", SIGINT},
                                           EarlyRow {"hup", SIGHUP}, EarlyRow {"quit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });
