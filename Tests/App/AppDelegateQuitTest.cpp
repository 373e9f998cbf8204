// The application shell in this process: which termination requests end it,
// and the order of the termination sequence after a real launch with a
// supervised development server.
#include "AppDelegateHarness.h"

#include "AppView/FakeUpdateController.h"
#include "Shared/PendingWrites.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;
using Reason = QuitGate::Reason;

namespace {

// One way of asking the application to end, and whether it must. The test looks at explicitQuit
// first, then sendQuitEvent, and uses the reason only when both are false.
struct GateRow {
    const char* name;
    bool explicitQuit;
    // Empty stands for a request that gives no reason, which is refused like Reason::other.
    std::optional<Reason> reason;
    bool sendQuitEvent;  // the request reaches the application object as a quit event
    bool terminates;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the raw bytes.
void PrintTo(const GateRow& row, std::ostream* out)
{
    *out << row.name;
}

class QuitGateRows : public ::testing::TestWithParam<GateRow> {};

}

// Each row gets a new delegate with its main window open, makes one request and checks the result
// at once. A request that is let through records exit status 0; a refused one records nothing and
// hides the window, leaving the application running.
TEST_P(QuitGateRows, OnlyOwnAndSystemQuitsEndTheApplication)
{
    const GateRow& row = GetParam();
    TempHome home;
    std::optional<int> exited;
    AppDelegate delegate;
    // The recorder takes the place of the real exit, which would end the test process.
    delegate.setExit([&](int status) { exited = status; });
    delegate.applicationWillFinishLaunching();
    delegate.presentAppView();
    ASSERT_TRUE(delegate.mainWindow() && delegate.mainWindow()->isVisible());

    if (row.explicitQuit) {
        delegate.quit();
    } else if (row.sendQuitEvent) {
        QEvent quit(QEvent::Quit);
        // sendEvent delivers before it returns, so the outcome can be checked without running the
        // event loop.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    } else {
        delegate.requestTermination(row.reason);
    }

    EXPECT_EQ(exited, row.terminates ? std::optional<int>(0) : std::nullopt);
    if (!row.terminates) {
        EXPECT_FALSE(delegate.mainWindow()->isVisible()) << "a refused quit hides the windows";
    }
}

// A log-out still open to confirmation is refused, while a confirmed one ends the application. The
// names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, QuitGateRows,
    ::testing::Values(GateRow {"own_quit", true, std::nullopt, false, true},
                      GateRow {"no_reason", false, std::nullopt, false, false},
                      GateRow {"quit_event", false, std::nullopt, true, false},
                      GateRow {"other_reason", false, Reason::other, false, false},
                      GateRow {"log_out_with_confirmation", false, Reason::logOut, false, false},
                      GateRow {"log_out_confirmed", false, Reason::reallyLogOut, false, true},
                      GateRow {"quit_all", false, Reason::quitAll, false, true},
                      GateRow {"restart", false, Reason::restart, false, true},
                      GateRow {"shut_down", false, Reason::shutDown, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The recorder notes the state of the socket and the server at the moment the voice is torn down.
// "socket=closed server=alive" there proves the order: the socket has gone before that step and
// the server is ended after it.
TEST(AppDelegate, QuitClosesTheSocketThenTearsDownAskAIThenReapsTheServer)
{
    TempHome home;
    const int port = configure(home, true);
    useDevelopmentScript(home);
    const QString socket = QDir(home.dataHome()).filePath(QStringLiteral("Vorn/control.sock"));

    // Null until the launch is done. The context below reads it by reference, and only when
    // tearDownVoice runs, by which time it is set.
    AppServices* services = nullptr;
    RecordingAskAI* askAI = nullptr;
    const auto context = [&] {
        const qint32 pid = services->serverState().pid;
        // Signal 0 sends nothing and only tests whether the process exists. The check for a
        // positive ID comes first because kill(0, 0) addresses the caller's own process group and
        // would report a missing server as alive.
        return QStringLiteral("socket=%1 server=%2")
            .arg(QFileInfo::exists(socket) ? "open" : "closed", pid > 0 && ::kill(pid, 0) == 0 ? "alive" : "gone");
    };
    AppServicesFactories factories;
    factories.askAI = [&]() -> std::unique_ptr<AskAIControlling> {
        auto made = std::make_unique<RecordingAskAI>(context);
        askAI = made.get();
        return made;
    };
    Launched launched(AppSeams::standard(), factories);
    services = &launched.delegate.services();
    ASSERT_TRUE(launched.serverRuns());
    EXPECT_TRUE(QFileInfo::exists(socket));
    EXPECT_EQ(services->config().port, port);
    // Taken before the quit, while the state still names the process.
    const qint32 child = services->serverState().pid;

    launched.delegate.quit();
    ASSERT_EQ(launched.exited, 0);
    EXPECT_EQ(askAI->steps, (QStringList {"start", "tearDownVoice socket=closed server=alive", "flushPreferences",
                                          "releaseHotKey"}));
    // Reaped already; its exit status is collected on the next turns of the loop.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(child)); }, 2s))
        << "the server outlived the quit";
}

// A quit first asks for unsaved edits to be sent, then waits as long as a Hold exists, up to a
// bound. The first delegate has its hold released and then exits; the second never does and exits
// when the bound runs out.
TEST(AppDelegate, AQuitSendsUnsavedEditsAndWaitsForThemWithinItsBound)
{
    TempHome home;
    std::optional<int> exited;
    AppDelegate delegate;
    delegate.setExit([&](int status) { exited = status; });
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();

    // A screen holding an edit sends it when asked; the write runs until released.
    std::optional<PendingWrites::Hold> write;
    const QMetaObject::Connection asked =
        QObject::connect(&PendingWrites::instance(), &PendingWrites::saveRequested, [&] { write.emplace(); });
    delegate.quit();
    // PendingWrites is shared by the whole process, so the second delegate's quit would otherwise
    // fill `write` again.
    QObject::disconnect(asked);
    ASSERT_TRUE(write.has_value());
    // The condition is never true, so this just runs the event loop for 300 ms, in which an exit
    // that did not wait would be recorded.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(exited.has_value()) << "the quit waits for the write";
    write.reset();
    EXPECT_TRUE(waitUntil([&] { return exited.has_value(); }));
    EXPECT_EQ(exited, 0);

    // A write that never ends holds the quit for three seconds at most.
    AppDelegate stuck;
    std::optional<int> stuckExit;
    stuck.setExit([&](int status) { stuckExit = status; });
    stuck.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    const PendingWrites::Hold endless;
    QElapsedTimer clock;
    clock.start();
    stuck.quit();
    EXPECT_TRUE(waitUntil([&] { return stuckExit.has_value(); }, std::chrono::seconds(10)));
    // The margin of 100 ms below three seconds allows for timer inaccuracy. The ten seconds above
    // only limit how long the test waits.
    EXPECT_GE(clock.elapsed(), 2900);
}

// The delegate gives the update controller two callbacks during launch, and the test calls them as
// the controller would. Asking for confirmation opens the main window even during a first run and
// ends nothing; terminating for an update exits at once and counts as an explicit quit.
TEST(AppDelegate, TheUpdateControllerQuitsForAnUpdateAndBringsTheWindowForItsConfirmation)
{
    TempHome home;
    configure(home, false);
    FakeUpdateController* updates = nullptr;
    AppServicesFactories factories;
    factories.updates = [&]() -> std::unique_ptr<UpdateControlling> {
        auto made = std::make_unique<FakeUpdateController>();
        updates = made.get();
        return made;
    };
    RecordedSeams recorded;
    Launched launched(recorded.seams(), factories);
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome != nullptr; }));
    // Both callbacks must be filled in by now, since calling an empty std::function throws.
    ASSERT_TRUE(updates && updates->presentUpdateConfirmation && updates->terminateForUpdate);

    updates->presentUpdateConfirmation();
    ASSERT_NE(launched.delegate.mainWindow(), nullptr);
    EXPECT_TRUE(launched.delegate.mainWindow()->isVisible());
    EXPECT_FALSE(launched.exited.has_value());
    updates->terminateForUpdate();
    EXPECT_EQ(launched.exited, 0);
    EXPECT_TRUE(launched.delegate.explicitQuitRequested());
}
