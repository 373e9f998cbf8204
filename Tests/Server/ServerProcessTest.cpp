/*
 * Runs ServerProcess against a real Python child and checks what an application can see of it:
 * states, child ids, log lines, files and entries in /proc. A test that needs an awkward child
 * sets VORN_DEV_* variables first, because they have to be in place when start() launches it.
 * make() then writes the settings, builds the supervisor and connects a handler that records
 * notifications into seen and pids, while waitFor() and waitUntil() let time pass until a
 * condition holds. Tasks are finished with runTask(); a few tests hold on to an unfinished stop()
 * to act in the middle of it. TearDown() stops whatever is left.
 */
#include "ServerTestSupport.h"

#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "Config/AppConfig.h"
#include "Server/ServerProcess.h"
#include "Server/StartupNoticePresenting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using State = ServerProcess::State;
using Kind = ServerProcess::State::Kind;

namespace {

// Short delays keep the suite quick. The 200 ms restart base and the 3 s grace are also reference
// values for bounds in the tests below, so change them together.
ServerProcess::Timing fastTiming()
{
    ServerProcess::Timing timing;
    timing.healthCheckInterval = 50ms;
    timing.stopGrace = 3s;
    timing.autoRestartBaseDelay = 200ms;
    timing.healthTimeout = 1.0;
    return timing;
}

// Takes the place of the alert and finishes without suspending. Keeping a list instead of the last
// text lets a test notice a notice shown twice.
class RecordingPresenter : public StartupNoticePresenting {
public:
    QStringList shown;
    QCoro::Task<> presentStartupNotice(const QString& text) override
    {
        shown.append(text);
        co_return;
    }
};

// GoogleTest builds a new fixture for each test, so home folder, port and records start afresh.
// home has to stay declared before base, whose initialiser uses it.
struct Supervised : ::testing::Test {
    TempHome home;
    QString base = home.file(QStringLiteral("base"));
    int port = freeLoopbackPort();
    std::unique_ptr<ServerProcess> server;
    // One entry per notification, not per change: a notification that leaves the state as it was
    // adds an equal neighbour, which the rebind test counts.
    std::vector<State> seen;
    QList<qint32> pids;  // every child id seen, in order

    // The constructor gets port 8000 while the settings file holds the fixture's port, so a
    // matching port() shows that the file was read. Calling make() again replaces the supervisor
    // but leaves seen and pids as they are.
    void make(const QString& host = QStringLiteral("127.0.0.1"), PythonRuntime runtime = PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)))
    {
        writeServerSettings(base, port, host);
        server = std::make_unique<ServerProcess>(std::move(runtime), QStringLiteral("127.0.0.1"), 8000, base);
        server->setTiming(fastTiming());
        QObject::connect(server.get(), &ServerProcess::stateDidChange, [this] {
            seen.push_back(server->state());
            // One child is reported in several states, so its id is added only when it differs
            // from the last one. The size of pids is then the number of launches seen.
            if (const auto pid = server->childPID(); pid && (pids.isEmpty() || pids.last() != *pid))
                pids.append(*pid);
        });
    }

    // Compares the kind only, so tests check the id or message separately. It succeeds at once if
    // the state already matches, and gives false when the limit runs out.
    bool waitFor(Kind kind, std::chrono::milliseconds limit = 20s)
    {
        return waitUntil([&] { return server->state().kind == kind; }, limit);
    }

    // GoogleTest also calls this after a failed ASSERT has left the test body, so a child is not
    // left behind. The short grace covers children that ignore the termination signal; tests that
    // reset the server leave nothing to stop.
    void TearDown() override
    {
        if (server)
            runTask(server->stop(1s));
    }
};

// Drops ids and messages, which differ from run to run, so that a whole sequence of states can be
// compared with a fixed list.
std::vector<Kind> kinds(const std::vector<State>& states)
{
    std::vector<Kind> result;
    for (const State& state : states)
        result.push_back(state.kind);
    return result;
}

// What a /proc descriptor link names, as the kernel spells it ("pipe:[123]").
QString linkTarget(const QString& link)
{
    char target[4096];
    // readlink() adds no terminating zero, so the returned size sets the length of the result. A
    // failure gives -1 and becomes a null string.
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof(target));
    return size < 0 ? QString() : QFile::decodeName(QByteArray(target, size));
}

}

// The parameter picks the launch form: false leaves the script variable unset, true points it at
// the development server's script.
class StartForms : public Supervised, public ::testing::WithParamInterface<bool> {};

TEST_P(StartForms, StartsToRunningAndStops)
{
    if (GetParam())
        home.setEnv("VORN_DEV_SERVER_SCRIPT", QByteArray(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    make();
    EXPECT_EQ(server->start().kind, ServerProcess::StartResult::Kind::started);
    EXPECT_EQ(server->port(), port);  // taken from settings.json
    // Nothing has waited since the first start, so a child that is still starting already counts
    // as running for a second call.
    EXPECT_EQ(server->start().kind, ServerProcess::StartResult::Kind::alreadyRunning);
    ASSERT_TRUE(waitFor(Kind::running));
    // Kept now because childPID() is empty after the stop, and the id is needed to check that the
    // process has gone.
    const qint32 pid = server->state().pid;
    EXPECT_EQ(server->childPID(), pid);

    runTask(server->stop());
    // The full list is compared, so a repeated or additional notification in a plain start and
    // stop fails the test as well.
    EXPECT_EQ(kinds(seen), (std::vector {Kind::starting, Kind::running, Kind::stopping, Kind::stopped}));
    EXPECT_FALSE(server->childPID().has_value());
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }, 2s));

    // The log accumulates over launches.
    const QByteArray firstRun = TestFiles::readText(server->logURL());
    // An empty first log would make the later prefix check pass for whatever the second run wrote.
    EXPECT_FALSE(firstRun.isEmpty());
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    runTask(server->stop());
    const QByteArray bothRuns = TestFiles::readText(server->logURL());
    EXPECT_TRUE(bothRuns.startsWith(firstRun));
    EXPECT_GT(bothRuns.size(), firstRun.size());
}

// The generator turns the values into readable test names ending in /module and /script.
// GoogleTest accepts only letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Forms, StartForms, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "script" : "module"); });

TEST_F(Supervised, PortHeldByAnotherProcess)
{
    QProcess holder;
    // The script prints only after listen(), so once its output arrives the port is certainly
    // taken. The sleep ends the holder after a minute if the test stops early.
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',%1))\ns.listen()\nprint('ready',flush=True)\ntime.sleep(60)").arg(port)});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    make();
    std::optional<PortConflict> posted;
    QObject::connect(server.get(), &ServerProcess::portConflict, [&](const PortConflict& c) { posted = c; });

    const ServerProcess::StartResult result = server->start();
    const PortConflict expected {static_cast<qint32>(holder.processId()), false};
    EXPECT_EQ(result.kind, ServerProcess::StartResult::Kind::portConflict);
    EXPECT_EQ(result.conflict, expected);
    // The conflict arrives both as the return value and as a signal. An empty optional is unequal
    // to a value, so a signal that was not sent fails here too.
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(server->state(), State::failed(QStringLiteral("Port %1 in use").arg(port)));
    holder.kill();
    holder.waitForFinished();
}

TEST_F(Supervised, PortHeldByAVornServer)
{
    DevServer other;
    // Has to be set before make(), which writes the port into the settings; afterwards the
    // supervisor would try the free port chosen by the fixture.
    port = other.port();
    make();
    const ServerProcess::StartResult result = server->start();
    ASSERT_TRUE(result.conflict.has_value());
    EXPECT_TRUE(result.conflict->isVORN);
    EXPECT_EQ(server->state(), State::failed(QStringLiteral("Port %1 in use (Vorn server already running)").arg(port)));
}

TEST_F(Supervised, ChildIgnoringTermIsKilledAfterGrace)
{
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", "1");
    make();
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    const qint32 pid = server->state().pid;
    const auto started = std::chrono::steady_clock::now();
    // The argument has to win over the 3 s grace in fastTiming(). Taking at least 1 s shows that
    // the child was given its time, and less than 3 s that the shorter limit was used.
    runTask(server->stop(1s));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(server->state(), State::stopped());
    EXPECT_FALSE(processAlive(pid));
}

// Two rounds cover both variables at once: a child that obeys the signal and owns the power-cap
// marker, then one that ignores it beside a marker naming another process.
TEST_F(Supervised, ReapSyncEndsTheChildAndItsPowerCap)
{
    struct Case {
        bool ignoreTerm;
        bool ownMarker;
    };
    for (const Case c : {Case {false, true}, Case {true, false}}) {
        // The second round needs the variable set and the first needs it absent, so it is given a
        // value or cleared before each launch.
        home.setEnv("VORN_DEV_IGNORE_SIGTERM", c.ignoreTerm ? std::optional<QByteArray>("1") : std::nullopt);
        make();
        server->start();
        ASSERT_TRUE(waitFor(Kind::running));
        const qint32 pid = server->state().pid;
        const QString marker = QDir(base).filePath(QStringLiteral("gpu_power_cap.active"));
        // The marker holds a process id and a newline. For child 4321 the own marker reads 4321,
        // the foreign one 104321.
        const qint32 owner = c.ownMarker ? pid : pid + 100000;
        TestFiles::writeText(marker, QByteArray::number(owner) + "\n");

        // A child that leaves on the termination signal is not waited for the whole
        // limit; one that ignores it is. The quick case gets a long limit, so a
        // loaded machine cannot make it look like a full wait.
        const auto limit = c.ignoreTerm ? 800ms : 8000ms;
        const auto started = std::chrono::steady_clock::now();
        server->reapSync(limit);
        const auto took = std::chrono::steady_clock::now() - started;
        // The obedient child has to be gone within 6000 ms of its 8000 ms limit; the other has to
        // use up its full 800 ms.
        if (c.ignoreTerm)
            EXPECT_GE(took, limit);
        else
            EXPECT_LT(took, limit - 2000ms);
        EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }, 2s));
        // Only a marker naming the reaped child is removed. One with another owner has to survive,
        // and is deleted below so that it does not reach later code.
        EXPECT_EQ(QFileInfo::exists(marker), !c.ownMarker);
        QFile::remove(marker);
        // As a quit ends: the process object goes right after the reap, and knows its child ended.
        const LogCapture log;
        server.reset();
        // Deferred deletions normally wait for an event loop. Running them here makes QProcess
        // print its warning, if it has one, while the capture is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(log.linesContaining(QStringLiteral("Destroyed while process")).isEmpty())
            << log.lines().join(u'\n').toStdString();
    }
}

// The child exits with code 3 after 0.3 s and answers health checks with 503, so it never gets to
// running and each exit counts as one during startup. One launch plus three restarts makes four
// children before the supervisor gives up.
TEST_F(Supervised, RepeatedCrashesRestartWithDelaysThenFail)
{
    home.setEnv("VORN_DEV_EXIT_AFTER", "0.3");
    home.setEnv("VORN_DEV_EXIT_CODE", "3");
    home.setEnv("VORN_DEV_HEALTH_STATUS", "503");
    home.setEnv("VORN_DEV_POWER_CAP", "1");
    LogCapture log;
    make();
    std::vector<std::chrono::steady_clock::time_point> relaunches;
    // The test never calls stop(), so a stopped state here marks the moment a scheduled restart
    // goes ahead. The handler notes the time for comparison with the log line that announced it.
    QObject::connect(server.get(), &ServerProcess::stateDidChange, [&] {
        if (server->state().kind == Kind::stopped)
            relaunches.push_back(std::chrono::steady_clock::now());
    });
    server->start();
    ASSERT_TRUE(waitFor(Kind::failed, 30s));
    const QString reason = QStringLiteral("Server exited with code 3 during startup");
    EXPECT_EQ(server->state(), State::failed(reason + QStringLiteral(". Auto-restart failed after 3 attempts.")));

    std::vector<LogCapture::Line> scheduled;
    for (const auto& line : log.timedLines()) {
        if (line.text.startsWith(QStringLiteral("Vorn: auto-restart ")))
            scheduled.push_back(line);
    }
    // The counts are asserted first because the loop indexes both lists.
    ASSERT_EQ(scheduled.size(), 3u);
    ASSERT_EQ(relaunches.size(), 3u);
    // The delay doubles per attempt: 200, 400 and 800 ms. The message cuts these to whole seconds,
    // hence "0s" each time, and the lower bounds are 180, 360 and 720 ms to leave room for early
    // timers.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scheduled[i].text, QStringLiteral("Vorn: auto-restart %1/3 in 0s \u2014 %2").arg(i + 1).arg(reason));
        // Qt's coarse timers may fire up to 5% early.
        EXPECT_GE(relaunches[i] - scheduled[i].at, 180ms * (1 << i)) << "attempt " << i + 1;
    }
    // Each crashed child's power-cap marker was lifted.
    EXPECT_FALSE(QFileInfo::exists(QDir(base).filePath(QStringLiteral("gpu_power_cap.active"))));
}

TEST_F(Supervised, HungHealthTurnsUnresponsive)
{
    home.setEnv("VORN_DEV_CONTROL", "1");
    LogCapture log;
    make();
    ServerProcess::Timing timing = fastTiming();
    // Lowered so that stalled requests give up sooner and three failures in a row fit well inside
    // the 10 s wait.
    timing.healthTimeout = 0.3;
    server->setTiming(timing);
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    const qint32 pid = server->state().pid;

    QNetworkAccessManager nam;
    // ASSERT macros return from the enclosing function, here the lambda, which therefore has to
    // return void. A failure is recorded but does not end the test body.
    const auto setFaults = [&](const QJsonObject& faults) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__dev/faults").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        ASSERT_EQ(awaitReply(nam.post(request, QJsonDocument(faults).toJson())).status, 200);
    };
    // A stalled request gets no reply at all, which is why the log shows status=none and not a
    // number.
    setFaults({{QStringLiteral("GET /health"), QJsonObject {{QStringLiteral("stall"), true}}}});
    ASSERT_TRUE(waitFor(Kind::unresponsive, 10s));
    EXPECT_EQ(server->state(), State::unresponsive(pid));
    // Counts 1, 2 and 3 have to appear once each. The space after the number keeps failures=1 from
    // matching a count such as 10.
    for (int failures = 1; failures <= 3; ++failures) {
        EXPECT_EQ(log.linesContaining(QStringLiteral(" status=none ")).filter(QStringLiteral(" failures=%1 suppressed_by_recent_status=false").arg(failures)).size(), 1)
            << failures;
    }
    // An empty object clears the fault. The same child then returns to running with its id
    // unchanged, so being unresponsive did not cause a restart.
    setFaults({});
    EXPECT_TRUE(waitFor(Kind::running, 10s));
    EXPECT_EQ(server->state(), State::running(pid));
}

TEST_F(Supervised, StartupNoticeRebindsToLoopbackWithOneExtraNotification)
{
    home.setEnv("VORN_DEV_STARTUP_NOTICE", "Access is limited to this computer.");
    RecordingPresenter presenter;
    make(QStringLiteral("0.0.0.0"));
    server->setStartupNoticePresenter(&presenter);
    server->start();
    EXPECT_EQ(server->bindAddress(), QStringLiteral("0.0.0.0"));
    // Read straight after the launch, since taking in the notice clears the path and the test
    // still has to check that the file was deleted.
    const QString noticePath = server->startupNoticeURL().value_or(QString());
    // Both conditions are awaited together because the notice may be shown before or after the
    // first good health check.
    ASSERT_TRUE(waitUntil([&] { return !presenter.shown.isEmpty() && server->state().kind == Kind::running; }, 20s));
    EXPECT_EQ(presenter.shown, QStringList {QStringLiteral("Access is limited to this computer.")});
    EXPECT_EQ(server->bindAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(server->startupNoticeURL().has_value());
    EXPECT_FALSE(QFileInfo::exists(noticePath));
    int repeats = 0;
    for (size_t i = 1; i < seen.size(); ++i)
        repeats += seen[i] == seen[i - 1];
    // The rebind changes the address but not the state, so its notification shows up as one pair
    // of equal neighbours in seen.
    EXPECT_EQ(repeats, 1);
    EXPECT_FALSE(server->consumeStartupNotice().has_value());
}

TEST_F(Supervised, ForcedRestartLeavesOneChild)
{
    make();
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    const qint32 first = server->state().pid;
    // Unlike a plain start(), which reports alreadyRunning, this ends the current child and
    // launches another before the task finishes.
    EXPECT_EQ(runTask(server->forceRestart()).kind, ServerProcess::StartResult::Kind::started);
    ASSERT_TRUE(waitFor(Kind::running));
    const qint32 second = server->state().pid;
    EXPECT_NE(first, second);
    EXPECT_FALSE(processAlive(first));
    // The first child's late exit report changes nothing.
    waitUntil([] { return false; }, 500ms);
    // The condition above is never true, so the wait lasts its full 500 ms and gives a late report
    // time to arrive. The state has to name the second child still.
    EXPECT_EQ(server->state(), State::running(second));
}

TEST_F(Supervised, PendingRestartIsDroppedAfterForcedRestartOrStop)
{
    for (const bool forced : {true, false}) {
        make();
        ServerProcess::Timing timing = fastTiming();
        // Longer than the usual 200 ms, to leave time to act between the crash and the restart it
        // schedules.
        timing.autoRestartBaseDelay = 600ms;
        server->setTiming(timing);
        // The fixture is shared by both rounds, so ids from the first would spoil the count in the
        // second.
        pids.clear();
        server->start();
        ASSERT_TRUE(waitFor(Kind::running));
        ::kill(server->state().pid, SIGKILL);
        // While a restart is pending the state is starting but there is no child. The kind alone
        // would also match an ordinary launch.
        ASSERT_TRUE(waitUntil([&] { return server->state().kind == Kind::starting && !server->childPID(); }));
        if (forced) {
            runTask(server->forceRestart());
            ASSERT_TRUE(waitFor(Kind::running));
        } else {
            runTask(server->stop());
        }
        // Twice the 600 ms delay, so a restart that was not dropped would have fired by now.
        waitUntil([] { return false; }, 1200ms);
        if (forced) {
            // The two ids are the killed child and the one from the forced restart. A third would
            // come from the pending restart.
            EXPECT_EQ(pids.size(), 2) << "the pending restart launched another child";
            EXPECT_EQ(server->state(), State::running(pids.last()));
            EXPECT_TRUE(processAlive(pids.last()));
        } else {
            EXPECT_EQ(server->state(), State::stopped());
            EXPECT_FALSE(server->childPID().has_value());
        }
        runTask(server->stop(1s));
        server.reset();
    }
}

TEST_F(Supervised, StartFailures)
{
    PythonRuntime missing = PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR));
    // The folder does not exist either, so the spawn itself fails, and start() throws instead of
    // returning a result.
    missing.executable = home.file(QStringLiteral("gone/python3"));
    make(QStringLiteral("127.0.0.1"), missing);
    try {
        server->start();
        FAIL() << "a missing interpreter started";
    } catch (const ServerProcess::StartError& error) {
        EXPECT_EQ(error.kind(), ServerProcess::StartError::Kind::spawnFailed);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Spawn failed: "))) << error.what();
    }
    ASSERT_EQ(kinds(seen), (std::vector {Kind::starting, Kind::failed}));
    // The state's message begins in lower case, whereas the description of the thrown error begins
    // with a capital.
    EXPECT_TRUE(server->state().message.startsWith(QStringLiteral("spawn failed: ")));

    seen.clear();
    // The variable is set on a supervisor that already exists, so start() has to look at it anew.
    // A bad port is refused before any state change, which is why seen stays empty.
    home.setEnv("VORN_PORT", "0");
    try {
        server->start();
        FAIL() << "port 0 was accepted";
    } catch (const ServerProcess::StartError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Port must be a number between 1 and 65535."));
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(Supervised, StopOvertakenByAForcedRestartLeavesTheNewChildManaged)
{
    // The stop has to wait out its grace period, so the forced restart overtakes it.
    home.setEnv("VORN_DEV_IGNORE_SIGTERM", "1");
    make();
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    const qint32 first = server->state().pid;
    // The coroutine runs up to its first suspension right away, so the state is already stopping
    // although nobody has awaited the task yet.
    QCoro::Task<> stopping = server->stop(2s);
    ASSERT_EQ(server->state(), State::stopping());
    EXPECT_EQ(runTask(server->forceRestart()).kind, ServerProcess::StartResult::Kind::started);
    // Taken before the old stop is resumed, to compare the id once that stop has run to its end.
    const std::optional<qint32> second = server->childPID();
    ASSERT_TRUE(second.has_value());
    // A QCoro task cannot be copied, so it is moved into runTask(), which carries the earlier stop
    // through to completion.
    runTask(std::move(stopping));
    // The finished stop neither forgot the new child nor called it stopped.
    EXPECT_EQ(server->childPID(), second);
    ASSERT_TRUE(waitFor(Kind::running));
    EXPECT_EQ(server->state(), State::running(*second));
    EXPECT_FALSE(processAlive(first));
}

TEST_F(Supervised, AuxiliaryHealthMakesRunningAndMasksFailedProbesWhileFresh)
{
    using Clock = AutoRestartBudget::Clock;
    // With 503 as the standing answer, probes cannot bring the server to running; only the
    // auxiliary reports can.
    home.setEnv("VORN_DEV_HEALTH_STATUS", "503");
    LogCapture log;
    make();
    ServerProcess::Timing timing = fastTiming();
    timing.auxiliaryHealthFreshness = 600ms;
    server->setTiming(timing);

    // No child exists yet, so the report has to be ignored and not remembered as a sign of health.
    server->recordAuxiliaryHealthSuccess(Clock::now());
    EXPECT_TRUE(seen.empty()) << "a report without a child changed something";

    server->start();
    const QString uncounted = QStringLiteral(" status=503 error=none failures=0 suppressed_by_recent_status=false");
    ASSERT_TRUE(waitUntil([&] { return !log.linesContaining(uncounted).isEmpty(); }));
    EXPECT_EQ(server->state(), State::starting()) << "failed probes while starting are not counted";

    const Clock::time_point reported = Clock::now();
    // The report takes effect within the call: the state is checked right after it, without
    // waiting.
    server->recordAuxiliaryHealthSuccess(reported);
    const qint32 pid = server->childPID().value_or(0);
    EXPECT_EQ(server->state(), State::running(pid));

    ASSERT_TRUE(waitFor(Kind::unresponsive, 10s));
    // The 600 ms freshness has to pass before failures count, so turning unresponsive any earlier
    // would mean that the report did not mask them.
    EXPECT_GE(Clock::now() - reported, 600ms) << "failed probes were counted while the report was fresh";
    // Masked probes are still logged, but with the count held at 0. A line with failures=1 and
    // suppression together would mean that one had been counted.
    EXPECT_FALSE(log.linesContaining(QStringLiteral(" failures=0 suppressed_by_recent_status=true")).isEmpty());
    EXPECT_TRUE(log.linesContaining(QStringLiteral(" failures=1 suppressed_by_recent_status=true")).isEmpty());
    for (int failures = 1; failures <= 3; ++failures) {
        EXPECT_EQ(log.linesContaining(QStringLiteral(" failures=%1 suppressed_by_recent_status=false").arg(failures)).size(), 1)
            << failures;
    }

    // A new report also brings an unresponsive server back at once, with the same child.
    server->recordAuxiliaryHealthSuccess(Clock::now());
    EXPECT_EQ(server->state(), State::running(pid));
}

TEST_F(Supervised, ChildGetsTheNullDeviceTheLogAndNoOtherDescriptorOfOurs)
{
    int leaky[2];
    ASSERT_EQ(::pipe(leaky), 0);  // deliberately without close-on-exec
    struct stat pipeInfo {};
    // Linux names a pipe in /proc by its inode number, and both ends share it, so this one string
    // finds either end in the child.
    ASSERT_EQ(::fstat(leaky[0], &pipeInfo), 0);
    const QString ourPipe = QStringLiteral("pipe:[%1]").arg(pipeInfo.st_ino);
    make();
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(server->state().pid));
    QMap<QString, QString> targets;
    // Links such as "pipe:[123]" point at no real file, and QDir lists those, like devices, only
    // with the System filter. Without it the leaked pipe could not be found.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        targets.insert(fd, linkTarget(fds.filePath(fd)));
    ::close(leaky[0]);
    ::close(leaky[1]);
    EXPECT_EQ(targets.value(QStringLiteral("0")), QStringLiteral("/dev/null"));
    // The kernel shows the resolved path of an open file, so the log path has to be made canonical
    // before the comparison.
    EXPECT_EQ(targets.value(QStringLiteral("1")), QFileInfo(server->logURL()).canonicalFilePath());
    EXPECT_EQ(targets.value(QStringLiteral("2")), QFileInfo(server->logURL()).canonicalFilePath());
    EXPECT_FALSE(targets.values().contains(ourPipe)) << "the server inherited a descriptor of the application";
}

TEST_F(Supervised, EmptyStartupNoticeStillRebindsAndShowsAnEmptyAlert)
{
    // The server binds 127.0.0.1 instead of the configured host and leaves the
    // notice file empty: probes of the old host would never succeed.
    home.setEnv("VORN_DEV_STARTUP_NOTICE", QByteArray(""));
    RecordingPresenter presenter;
    // Another loopback address than the one the child binds, so reaching running depends on the
    // supervisor switching its probes.
    make(QStringLiteral("127.0.0.2"));
    server->setStartupNoticePresenter(&presenter);
    server->start();
    EXPECT_EQ(server->bindAddress(), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(waitFor(Kind::running)) << server->state().name().toStdString();
    // One entry holding an empty string: the alert is shown even without text. An empty list would
    // mean that it was skipped.
    EXPECT_EQ(presenter.shown, QStringList {QString()});
    EXPECT_EQ(server->bindAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(server->startupNoticeURL().has_value());
}

TEST_F(Supervised, StartWhileStoppingGivesAReadableError)
{
    make();
    server->start();
    ASSERT_TRUE(waitFor(Kind::running));
    // The stop is under way until the event loop next runs.
    QCoro::Task<> stopping = server->stop(2s);
    ASSERT_EQ(server->state().kind, Kind::stopping);
    // start() throws instead of queueing the request or launching beside the old child. The stop
    // has to finish normally afterwards.
    try {
        server->start();
        ADD_FAILURE() << "a start while stopping went ahead";
    } catch (const ServerProcess::ReconfigureError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The server is still stopping; try again in a moment."));
    }
    runTask(std::move(stopping));
    EXPECT_EQ(server->state().kind, Kind::stopped);
}

// Prepares and reads notice files by hand without launching a child, so the state stays stopped
// throughout.
TEST_F(Supervised, StartupNoticeIsConsumedOnlyWhenReadable)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> content;  // none: the server wrote nothing
        // An empty string and no value differ here: the first is a notice without text that was
        // consumed, the second means nothing was read.
        std::optional<QString> text;        // what the second look gives
        bool firstLookReads;                // the first look already gives it
    };
    const Case cases[] = {
        {"nothing_written", std::nullopt, std::nullopt, false},
        {"not_utf8", QByteArray("\xff\xfe limited"), std::nullopt, false},
        // Empty at one look may be a file still being written; empty at the next is the notice.
        {"empty", QByteArray(""), QString(), false},
        {"text_untrimmed", QByteArray(" Only this computer.\n"), QStringLiteral(" Only this computer.\n"), true},
    };
    make();
    for (const Case& c : cases) {
        server->reconfigure(QStringLiteral("0.0.0.0"), std::nullopt, std::nullopt);
        const QString path = server->prepareStartupNotice();
        if (c.content)
            TestFiles::writeText(path, *c.content);
        int notifications = 0;
        const auto connection = QObject::connect(server.get(), &ServerProcess::stateDidChange, [&] { ++notifications; });
        const std::optional<QString> first = server->consumeStartupNotice();
        // When the first look reads the notice, the file is gone and a second look would give
        // nothing, so the first result is carried over.
        const std::optional<QString> second = c.firstLookReads ? first : server->consumeStartupNotice();
        QObject::disconnect(connection);
        EXPECT_EQ(first.has_value(), c.firstLookReads) << c.name;
        EXPECT_EQ(second, c.text) << c.name;
        EXPECT_EQ(notifications, c.text ? 1 : 0) << c.name;
        EXPECT_EQ(server->bindAddress(), c.text ? QStringLiteral("127.0.0.1") : QStringLiteral("0.0.0.0")) << c.name;
        // Read: the file and the path are gone; unread: both stay for the next try.
        EXPECT_EQ(server->startupNoticeURL().has_value(), !c.text) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), c.content && !c.text) << c.name;
        // The extra look runs in each case but matters only where a text was expected: there it
        // has to find nothing left.
        EXPECT_FALSE(server->consumeStartupNotice().has_value() && c.text) << c.name << ": read twice";
        EXPECT_EQ(server->state(), State::stopped());
    }
    // An empty look before a launch does not count for the next launch's file.
    server->prepareStartupNotice();
    const QString empty = server->prepareStartupNotice();
    TestFiles::writeText(empty, QByteArray());
    EXPECT_FALSE(server->consumeStartupNotice().has_value());
    // Naming a new path also forgets the earlier empty look, so the new empty file again needs two
    // looks: the first gives nothing, the second an empty text.
    const QString next = server->prepareStartupNotice();
    TestFiles::writeText(next, QByteArray());
    EXPECT_FALSE(server->consumeStartupNotice().has_value()) << "an empty look of the old file counted";
    EXPECT_EQ(server->consumeStartupNotice(), QString());
    // The next launch names a new path and deletes the unread file of the old one.
    const QString old = server->prepareStartupNotice();
    TestFiles::writeText(old, QByteArray());
    const QString fresh = server->prepareStartupNotice();
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo(fresh).fileName().startsWith(QStringLiteral("vorn-startup-")));
}
