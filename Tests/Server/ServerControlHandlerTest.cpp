// The control commands against a real supervised development server: each
// reply carries the outcome and the server's state, child, host and port as
// the command left them.
#include "ServerTestSupport.h"

#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "Server/ServerLifecycle.h"
#include "Server/ServerControlHandler.h"
#include "Server/ServerProcess.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace std::chrono_literals;
using Command = AppControlServer::Command;
using Response = AppControlServer::Response;

namespace {

// Waits for the handler's task to finish, so each test reads as a plain sequence of commands and
// replies.
Response ask(ServerControlHandler& handler, Command command)
{
    return runTask(handler.handleAppControl(command));
}

}

TEST(ServerControlHandler, WithoutAServerEveryCommandIsUnavailable)
{
    ServerLifecycle lifecycle;
    ServerControlHandler handler(lifecycle);
    const Response unavailable {false, QStringLiteral("unavailable"), QStringLiteral("stopped"), std::nullopt,
                                QStringLiteral("127.0.0.1"), 8000,
                                QStringLiteral("Managed server is unavailable. Complete the Vorn first-run setup in the app.")};
    for (const Command command : {Command::status, Command::start, Command::stop, Command::restart})
        EXPECT_EQ(ask(handler, command), unavailable) << AppControlServer::wireName(command).toStdString();
}

// The steps share one server and build on each other: idle, started, restarted, stopped, blocked
// by another listener, and refused for a bad port. Moving a step changes what the later ones find.
TEST(ServerControlHandler, RepliesDescribeTheServerAfterEachCommand)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    writeServerSettings(base, port, QStringLiteral("localhost"));
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("localhost"), port, base);
    ServerProcess::Timing timing;
    timing.healthTimeout = 1.0;  // the port holder below never answers /health
    server.setTiming(timing);
    ServerLifecycle lifecycle;
    lifecycle.setServer(&server);
    ServerControlHandler handler(lifecycle);
    const QString host = QStringLiteral("127.0.0.1");  // what a client connects to for "localhost"
    // State, process id and message come from the server at the moment of the call, so this has to
    // be called before the next command changes them.
    const auto reply = [&](bool ok, const char* status, std::optional<QString> message = std::nullopt) {
        return Response {ok, QString::fromLatin1(status), server.state().name(), server.childPID(), host, port,
                         std::move(message)};
    };

    // Each reply is taken before the expected one is read off the server.
    const Response status = ask(handler, Command::status);
    EXPECT_EQ(status, reply(true, "ok"));
    // Stopping a server that was never started is a success, not an error.
    const Response idleStop = ask(handler, Command::stop);
    EXPECT_EQ(idleStop, reply(true, "stopped", QStringLiteral("Vorn stopped")));
    EXPECT_EQ(server.state(), ServerProcess::State::stopped());

    const Response started = ask(handler, Command::start);
    EXPECT_EQ(started, reply(true, "starting"));
    // The expected reply takes its state from the server, so the comparison above shows only that
    // the two agree; this literal name pins the state itself.
    EXPECT_EQ(started.state, QStringLiteral("starting"));
    ASSERT_TRUE(started.pid.has_value());
    const Response again = ask(handler, Command::start);
    EXPECT_EQ(again, reply(true, "running"));

    const Response restarted = ask(handler, Command::restart);
    EXPECT_EQ(restarted, reply(true, "starting"));
    ASSERT_TRUE(restarted.pid.has_value());
    // A different process id shows that the restart really replaced the child.
    EXPECT_NE(restarted.pid, started.pid);

    const Response stopped = ask(handler, Command::stop);
    EXPECT_EQ(stopped, reply(true, "stopped", QStringLiteral("Vorn stopped")));
    EXPECT_EQ(stopped.state, QStringLiteral("stopped"));
    EXPECT_FALSE(stopped.pid.has_value());

    // Another program holds the port: its process id is named.
    QTcpServer holder;
    // This can listen only once the stopped server has let go of the port, so it also checks that
    // the stop reply came after the release.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    const Response conflict = ask(handler, Command::start);
    // The holder belongs to the test process, hence its own id in the message.
    EXPECT_EQ(conflict, reply(false, "port_conflict", QStringLiteral("Port %1 is in use by PID %2.").arg(port).arg(::getpid())));
    EXPECT_EQ(conflict.state, QStringLiteral("failed"));
    // Freed so that the next failure can come only from the port setting and not from another
    // conflict.
    holder.close();

    // A start that throws: the error's text, the state as start() left it.
    home.setEnv("VORN_PORT", "70000");
    // The server was constructed with a valid port, yet the restart is refused: VORN_PORT is read
    // again at the start, and 70000 is above 65535.
    const Response failed = ask(handler, Command::restart);
    EXPECT_EQ(failed, reply(false, "error", QStringLiteral("Port must be a number between 1 and 65535.")));
    EXPECT_EQ(server.state().name(), QStringLiteral("failed"));
}

TEST(ServerControlHandler, DuringAStopStatusAnswersAtOnceAndAStartWaitsForTheStop)
{
    TempHome home;
    const QString base = home.file(QStringLiteral("base"));
    const int port = freeLoopbackPort();
    writeServerSettings(base, port);
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", QByteArray("1"));  // the stop runs its whole grace period
    ServerProcess server(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)), QStringLiteral("127.0.0.1"), port, base);
    ServerProcess::Timing timing;
    // Long enough for the status and the start below to arrive while the stop is still under way.
    timing.stopGrace = std::chrono::milliseconds(1500);
    server.setTiming(timing);
    ServerLifecycle lifecycle;
    lifecycle.setServer(&server);
    ServerControlHandler handler(lifecycle);
    ASSERT_EQ(ask(handler, Command::start).status, QStringLiteral("starting"));
    // The reply to a start comes before the server is healthy, so the test waits here to have a
    // running server to stop.
    ASSERT_TRUE(waitUntil([&] { return server.state().kind == ServerProcess::State::Kind::running; }, 30s));

    // The tray stops; meanwhile the command-line tool asks for the status and a start.
    auto stopping = lifecycle.stop();
    // The task is held but not awaited: the stop has already begun when stop() returns, and it
    // goes on while the commands below are served.
    ASSERT_TRUE(lifecycle.isBusy());
    const Response status = ask(handler, Command::status);
    EXPECT_EQ(status.status, QStringLiteral("ok"));
    EXPECT_EQ(status.state, QStringLiteral("stopping"));
    // Returns only after the old child has gone and a new one was launched, so the status is
    // starting and the caller sees no trace of the stop.
    const Response started = ask(handler, Command::start);
    EXPECT_EQ(started.status, QStringLiteral("starting")) << "the start ran into the stop";
    EXPECT_TRUE(started.ok);
    // Ends the child that the queued start launched before the server object goes out of scope.
    ask(handler, Command::stop);
}
