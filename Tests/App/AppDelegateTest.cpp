// The application shell in this process: which termination requests end it,
// and the order of the termination sequence after a real launch with a
// supervised development server.
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/AppDelegate.h"
#include "App/WelcomeFlow.h"
#include "AppView/AppView.h"
#include "AppView/AskAIControlling.h"
#include "AppView/FakeUpdateController.h"
#include "Server/PythonRuntime.h"
#include "Shared/AtomicFile.h"
#include "Shared/PendingWrites.h"
#include "Shared/Preferences.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>

using namespace std::chrono_literals;
using Reason = QuitGate::Reason;

namespace {

// Records the termination steps it is asked for, with what was true then.
struct RecordingAskAI : AskAIControlling {
    // The callable is only stored here and runs later, so it may refer to variables that are
    // filled in after this object exists, such as the services pointer that is set once the launch
    // has returned.
    explicit RecordingAskAI(std::function<QString()> context) : context(std::move(context)) {}
    void start(AppServices&, std::function<void()>) override { steps << QStringLiteral("start"); }
    void askShortcut() override { steps << QStringLiteral("ask"); }
    void talkShortcut() override { steps << QStringLiteral("talk"); }
    // The context is sampled during the call, so the recorded text freezes what held at that
    // moment, for example "tearDownVoice socket=closed server=alive".
    void tearDownVoice() override { steps << QStringLiteral("tearDownVoice ") + context(); }
    void flushPreferences() override { steps << QStringLiteral("flushPreferences"); }
    void releaseHotKey() override { steps << QStringLiteral("releaseHotKey"); }

    std::function<QString()> context;
    // Kept in call order and compared as a whole list, so a missing, repeated or misplaced step
    // fails the comparison.
    QStringList steps;
};

// One termination request and its expected outcome. The test looks at explicitQuit first, then at
// sendQuitEvent, and uses the reason only when both are false.
struct GateRow {
    const char* name;
    bool explicitQuit;
    std::optional<Reason> reason;
    bool sendQuitEvent;  // the request reaches the application object as a quit event
    bool terminates;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GateRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const GateRow& row, std::ostream* out)
{
    *out << row.name;
}

class QuitGateRows : public ::testing::TestWithParam<GateRow> {};

}

TEST_P(QuitGateRows, OnlyOwnAndSystemQuitsEndTheApplication)
{
    const GateRow& row = GetParam();
    TempHome home;
    // Declared before the delegate so that it is destroyed after it; the exit callback writes here
    // through a reference.
    std::optional<int> exited;
    AppDelegate delegate;
    // Replaces the exit action before anything can request termination, so an accepted quit
    // records its status and the test process carries on.
    delegate.setExit([&](int status) { exited = status; });
    delegate.applicationWillFinishLaunching();
    // A window has to be on screen first, or the check that a refused quit hides it would prove
    // nothing.
    delegate.presentAppView();
    ASSERT_TRUE(delegate.mainWindow() && delegate.mainWindow()->isVisible());

    if (row.explicitQuit) {
        delegate.quit();
    } else if (row.sendQuitEvent) {
        QEvent quit(QEvent::Quit);
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack and the outcome can be checked right away.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    } else {
        delegate.requestTermination(row.reason);
    }

    // No turn of the event loop lies between the request and this check: an accepted request must
    // have reported status 0 by now, and a refused one must have left the optional empty.
    EXPECT_EQ(exited, row.terminates ? std::optional<int>(0) : std::nullopt);
    if (!row.terminates) {
        EXPECT_FALSE(delegate.mainWindow()->isVisible()) << "a refused quit hides the windows";
    }
}

// The application's own quit and four system reasons are accepted. A log-out still awaiting
// confirmation is refused, while the confirmed one ends the application. The row names become test
// name suffixes, so they must be unique and use only letters, digits and underscores.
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

namespace {

// A launch whose tray and first-run window are recorded instead of shown.
struct RecordedSeams {
    // What one request for a tray carried. Each request appends an entry, so the size of the list
    // tells how often the tray was built and the last entry describes the current one.
    struct Menubar {
        ServerProcess* server;
        std::optional<QString> lastError;
        MenubarCallbacks callbacks;
    };
    // Stands in for the first-run window. A test may reset the flag to see whether the window is
    // raised again, and emits the inherited willClose signal to play the user closing it.
    struct Welcome : WelcomeFlow {
        void show() override { shown = true; }
        bool shown = false;
    };

    // Starts from the standard seams and replaces two of them. Both lambdas hold a pointer to this
    // object, so it must stay in place and outlive the delegate; the tests declare it before
    // Launched for that reason.
    AppSeams seams()
    {
        AppSeams seams = AppSeams::standard();
        seams.makeMenubar = [this](const MenubarRequest& request) {
            menubars.push_back({request.server, request.lastError, request.callbacks});
            // A bare QObject gives the delegate something to own in place of the tray, without an
            // icon appearing.
            return std::make_unique<QObject>();
        };
        seams.makeWelcome = [this](const WelcomeRequest& request) -> std::unique_ptr<WelcomeFlow> {
            auto made = std::make_unique<Welcome>();
            // Ownership goes to the caller with the return, so this pointer is good only for as
            // long as the delegate keeps the window.
            welcome = made.get();
            didFinish = request.didFinish;
            return made;
        };
        return seams;
    }

    std::vector<Menubar> menubars;
    Welcome* welcome = nullptr;
    // The delegate's callback for the end of the first run. Calling it with a ServerProcess passes
    // ownership of that server on.
    std::function<void(std::unique_ptr<ServerProcess>)> didFinish;
};

// Settings for a loopback port (answered) unless a first run, and the
// shell-path question already answered.
int configure(TempHome& home, bool withSettings)
{
    const QString base = home.file(QStringLiteral("base"));
    // The folder is created in both cases, so a first run differs from a later one only by the
    // absence of settings.json.
    QDir().mkpath(base);
    // Returned in both cases but written only with settings. With port 41234 the file holds
    // {"server":{"port":41234}}.
    const int port = freeLoopbackPort();
    if (withSettings)
        AtomicFile::write(QDir(base).filePath(QStringLiteral("settings.json")),
                          QJsonDocument(QJsonObject {{QStringLiteral("server"), QJsonObject {{QStringLiteral("port"), port}}}})
                              .toJson());
    // The environment has to be in place before a delegate is launched, which is why the tests
    // call this function ahead of constructing one.
    home.setEnv("VORN_BASE_PATH", QFile::encodeName(base));
    const QString support = QDir(home.dataHome()).filePath(QStringLiteral("Vorn"));
    QDir().mkpath(support);
    AtomicFile::write(QDir(support).filePath(QStringLiteral("cli-path-prefs.json")), R"({"suppressShellPathPrompt":true})");
    return port;
}

// This test's executable is not inside an application folder: the server
// runs from the development server's script on the system's Python.
void useDevelopmentScript(TempHome& home)
{
    // Call this before the launch or before PythonRuntime::resolve(). A launch without the two
    // overrides ends in the "Python runtime not found" error that another test relies on.
    home.setEnv("VORN_PYTHON_OVERRIDE", QByteArray("/usr/bin/python3"));
    home.setEnv("VORN_DEV_SERVER_SCRIPT", QByteArray(VORN_DEVSERVER_DIR "/vorn_dev_server.py"));
}

// A delegate launched as from the event loop's first turn, its exit recorded.
struct Launched {
    // Runs the two launch steps in the order the application does, with the exit callback
    // installed ahead of both so that even a quit during launch is recorded. The callback captures
    // this object, so a Launched must not be copied or moved.
    explicit Launched(AppSeams seams, const AppServicesFactories& factories = AppServicesFactories::standard())
        : delegate(std::move(seams), factories)
    {
        delegate.setExit([this](int status) { exited = status; });
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
    }
    // Allows thirty seconds because a real Python process has to start and report itself running.
    // It returns false when the time runs out, so callers assert on the result.
    bool serverRuns()
    {
        return waitUntil([&] { return delegate.services().serverState().kind == ServerProcess::State::Kind::running; },
                         30s);
    }

    // Must stay above the delegate: members are destroyed in reverse order, and the delegate's
    // exit callback writes to this one.
    std::optional<int> exited;
    AppDelegate delegate;
};

}

TEST(AppDelegate, QuitClosesTheSocketThenTearsDownAskAIThenReapsTheServer)
{
    TempHome home;
    const int port = configure(home, true);
    useDevelopmentScript(home);
    const QString socket = QDir(home.dataHome()).filePath(QStringLiteral("Vorn/control.sock"));

    // Both pointers are empty while the launch builds the assistant and are filled in along the
    // way. The context below captures them by reference and reads them only at teardown, when they
    // are set.
    AppServices* services = nullptr;
    RecordingAskAI* askAI = nullptr;
    const auto context = [&] {
        // The pid is read afresh at each call. Signal 0 sends nothing and only asks whether the
        // process exists; the test for a positive pid matters because zero and negative values
        // address process groups.
        const qint32 pid = services->serverState().pid;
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
    // Shows that the socket was there while the server ran, so "closed" in the recorded step can
    // be put down to the quit.
    EXPECT_TRUE(QFileInfo::exists(socket));
    EXPECT_EQ(services->config().port, port);
    // Taken before the quit, so that the last check does not depend on what the services report
    // afterwards.
    const qint32 child = services->serverState().pid;

    launched.delegate.quit();
    // Asserted with no loop turn after quit(), so with no pending writes the whole sequence has to
    // finish inside that call.
    ASSERT_EQ(launched.exited, 0);
    // The full order: the assistant starts at launch; on the quit its voice part goes after the
    // socket has closed but while the server still lives, then preferences are flushed, then the
    // hot key is released.
    EXPECT_EQ(askAI->steps, (QStringList {"start", "tearDownVoice socket=closed server=alive", "flushPreferences",
                                          "releaseHotKey"}));
    // Reaped already; its exit status is collected on the next turns of the loop.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(child)); }, 2s))
        << "the server outlived the quit";
}

TEST(AppDelegateLaunch, AStartThatFailsKeepsTheServerInTheTrayBesideTheError)
{
    TempHome home;
    configure(home, true);
    useDevelopmentScript(home);
    // 70000 lies above the highest port, 65535, and the environment value wins over the valid port
    // in settings.json, so the start fails on validation.
    home.setEnv("VORN_PORT", QByteArray("70000"));
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;

    // The first tray is built before the start and carries no error; the failure leads to a second
    // one that does.
    ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
    ASSERT_NE(delegate.server(), nullptr);
    EXPECT_EQ(recorded.menubars[0].server, delegate.server());
    EXPECT_FALSE(recorded.menubars[0].lastError.has_value());
    // The failed server object is kept rather than replaced: tray, delegate and services all have
    // to point at the same one.
    EXPECT_EQ(recorded.menubars[1].server, delegate.server()) << "later starts must show in the tray";
    EXPECT_EQ(recorded.menubars[1].lastError, QStringLiteral("Port must be a number between 1 and 65535."));
    EXPECT_EQ(delegate.services().server(), delegate.server());

    // The tray's actions lead to the main window's sections.
    // The main window applies each request as it opens (or at once when open) and clears it.
    recorded.menubars[1].callbacks.openModelSettings(QStringLiteral("llama-3"));
    auto* window = qobject_cast<AppView*>(delegate.mainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The model's id outlives the request, unlike the requested section, which the window has
    // cleared by the time the call returns.
    EXPECT_EQ(delegate.services().modelDetailID(), QStringLiteral("llama-3"));
    EXPECT_EQ(window->viewModel().selection(), AppSection::models);
    EXPECT_EQ(delegate.services().requestedSection(), std::nullopt);
    // The second request meets a window that is already open. It must change the selection and
    // also drop the model id left by the first.
    recorded.menubars[1].callbacks.openAppearanceSettings();
    EXPECT_EQ(window->viewModel().selection(), AppSection::appearance);
    EXPECT_EQ(delegate.services().requestedSection(), std::nullopt);
    EXPECT_EQ(delegate.services().modelDetailID(), std::nullopt);
    // No quit was requested in this test, so it runs the termination steps itself before the
    // delegate is destroyed.
    delegate.applicationWillTerminate(1s);
}

TEST(AppDelegateLaunch, WithoutARuntimeTheTrayShowsTheErrorAndTheSocketAnswersUnavailable)
{
    TempHome home;
    configure(home, true);  // no override: this test's executable has no runtime beside it
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;

    ASSERT_TRUE(waitUntil([&] { return !recorded.menubars.empty(); }));
    EXPECT_EQ(recorded.menubars[0].server, nullptr);
    ASSERT_TRUE(recorded.menubars[0].lastError.has_value());
    // Only the start of the message is compared, since the locations listed after it depend on
    // where the test is installed.
    EXPECT_TRUE(recorded.menubars[0].lastError->startsWith(QStringLiteral("Python runtime not found. Tried: ")));
    // Calls the handler directly rather than through the socket. With no server to act on, the
    // command must still produce a reply.
    const auto reply = runTask(delegate.controlHandler().handleAppControl(AppControlServer::Command::start));
    EXPECT_EQ(reply.status, QStringLiteral("unavailable"));
    delegate.applicationWillTerminate(1s);
}

TEST(AppDelegateLaunch, AFirstRunShowsTheWelcomeAndQuitsWhenItClosesWithoutAServer)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;
    // A reference, not a copy, so the waits below see the value the exit callback writes later.
    const std::optional<int>& exited = launched.exited;

    // The pointer is tested first because the window does not exist until the launch asks for it.
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome && recorded.welcome->shown; }));
    EXPECT_EQ(delegate.server(), nullptr) << "a first run starts no server";
    EXPECT_TRUE(recorded.menubars.empty());
    emit recorded.welcome->willClose();
    ASSERT_TRUE(waitUntil([&] { return exited.has_value(); }));
    EXPECT_EQ(exited, 0);
    // Tells the application's own quit from an exit that came about in some other way.
    EXPECT_TRUE(delegate.explicitQuitRequested());
}

TEST(AppDelegateLaunch, AServerTheWelcomeStartedIsKeptShownInTheTrayAndReapedAtTheEnd)
{
    TempHome home;
    configure(home, false);
    useDevelopmentScript(home);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;
    const std::optional<int>& exited = launched.exited;
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome != nullptr; }));

    // What the wizard does: a server of its own, bound and started.
    const int port = freeLoopbackPort();
    // The first run wrote no settings, so address and port are handed to the server directly.
    auto server = std::make_unique<ServerProcess>(PythonRuntime::resolve(), QStringLiteral("127.0.0.1"), port,
                                                  home.file(QStringLiteral("base")));
    // Kept because ownership leaves this function with didFinish below, while the pointer is still
    // needed for comparisons.
    ServerProcess* started = server.get();
    // Bound before it starts, so the services follow the server from its first state change;
    // serverRuns() reads that state through them.
    delegate.services().bind(started);
    started->start();
    recorded.didFinish(std::move(server));
    // Asserted without a wait: the tray must already be there when didFinish returns.
    ASSERT_EQ(recorded.menubars.size(), 1u);
    EXPECT_EQ(recorded.menubars[0].server, started);
    ASSERT_TRUE(launched.serverRuns());
    const qint32 child = delegate.services().serverState().pid;

    emit recorded.welcome->willClose();
    // Closing the first-run window builds the tray a second time, where the same signal without a
    // server ends the application.
    ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
    EXPECT_FALSE(exited.has_value()) << "closing the welcome with a server keeps the application";
    // The rebuilt tray looks for its icon again; the hidden-icon alert comes once.
    EXPECT_TRUE(recorded.menubars[0].callbacks.claimTrayHiddenAlert());
    // The claim belongs to the delegate and not to one tray: the first caller gets true, and from
    // then on callbacks from the old and the new tray both get false.
    EXPECT_FALSE(recorded.menubars[1].callbacks.claimTrayHiddenAlert());
    EXPECT_FALSE(recorded.menubars[0].callbacks.claimTrayHiddenAlert());

    recorded.menubars[1].callbacks.requestQuit();
    EXPECT_EQ(exited, 0);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(child)); }, 2s));
}

TEST(AppDelegateLaunch, ALaterStartRaisesTheOpenFirstRunWindowAndAsksTheAssistantsOnlyWhatItNames)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    RecordingAskAI* askAI = nullptr;
    AppServicesFactories factories;
    factories.askAI = [&]() -> std::unique_ptr<AskAIControlling> {
        auto made = std::make_unique<RecordingAskAI>([] { return QString(); });
        askAI = made.get();
        return made;
    };
    Launched launched(recorded.seams(), factories);
    AppDelegate& delegate = launched.delegate;
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome && recorded.welcome->shown; }));

    // A start without arguments and one with the application's own main address must both raise
    // the first-run window. The flag is cleared each round so that only the new call can set it.
    for (const QStringList& arguments : {QStringList {"vorn"}, QStringList {"vorn", "vornapp://main"}}) {
        recorded.welcome->shown = false;
        delegate.handOver(arguments);
        EXPECT_TRUE(recorded.welcome->shown) << arguments.join(' ').toStdString();
    }
    recorded.welcome->shown = false;
    // The two switches reach the assistant and nothing else. The web address has a foreign scheme,
    // so it must cause no step and no window.
    delegate.handOver({"vorn", "--ask"});
    delegate.handOver({"vorn", "--talk"});
    delegate.handOver({"vorn", "https://example.com"});
    EXPECT_FALSE(recorded.welcome->shown);
    EXPECT_EQ(delegate.mainWindow(), nullptr) << "the main window opened over the first-run window";
    EXPECT_EQ(askAI->steps, (QStringList {"start", "ask", "talk"}));
    EXPECT_FALSE(launched.exited.has_value());
}

TEST(AppDelegate, TheCloseWindowCommandHidesEveryWindowAndNeverQuits)
{
    TempHome home;
    std::optional<int> exited;
    AppDelegate delegate;
    delegate.setExit([&](int status) { exited = status; });
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();  // the launch's queued switch to regular
    delegate.presentAppView();
    QCoreApplication::processEvents();  // the window's activation
    QWidget* window = delegate.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::regular);

    QAction* closeWindow = nullptr;
    // Searches by shortcut because the key that usually quits is bound here to closing the window;
    // the text is checked separately.
    for (QAction* action : window->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Quit))
            closeWindow = action;
    ASSERT_NE(closeWindow, nullptr);
    EXPECT_EQ(closeWindow->text(), QStringLiteral("Close Window"));
    closeWindow->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::accessory);
    EXPECT_FALSE(exited.has_value());

    // Brought forward again, it is the same window.
    delegate.presentAppView();
    EXPECT_EQ(delegate.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::regular);
}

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
    // Plays a screen with an unsaved edit: the signal arrives during quit(), and creating the Hold
    // marks a write as under way.
    const QMetaObject::Connection asked =
        QObject::connect(&PendingWrites::instance(), &PendingWrites::saveRequested, [&] { write.emplace(); });
    delegate.quit();
    // PendingWrites is shared by the whole process and the lambda refers to a local. Left
    // connected, it would answer the second delegate's quit as well.
    QObject::disconnect(asked);
    ASSERT_TRUE(write.has_value());
    // The condition never holds, so this simply runs the event loop for 300 ms, giving a quit that
    // failed to wait the time to show itself.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(exited.has_value()) << "the quit waits for the write";
    // Ending the Hold ends the write, and the waiting quit may then go on.
    write.reset();
    EXPECT_TRUE(waitUntil([&] { return exited.has_value(); }));
    EXPECT_EQ(exited, 0);

    // A write that never ends holds the quit for three seconds at most.
    AppDelegate stuck;
    std::optional<int> stuckExit;
    stuck.setExit([&](int status) { stuckExit = status; });
    stuck.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    // Counts as a write in progress from here to the end of the test, so only the time limit can
    // let the quit through.
    const PendingWrites::Hold endless;
    QElapsedTimer clock;
    clock.start();
    stuck.quit();
    EXPECT_TRUE(waitUntil([&] { return stuckExit.has_value(); }, std::chrono::seconds(10)));
    // The 100 ms below three seconds leave room for timer inaccuracy, while a quit that did not
    // wait would fall far short.
    EXPECT_GE(clock.elapsed(), 2900);
}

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
    // The launch has to install both callbacks on the controller; calling an empty std::function
    // would throw.
    ASSERT_TRUE(updates && updates->presentUpdateConfirmation && updates->terminateForUpdate);

    // The confirmation needs the main window, so it opens even while the first-run window is up.
    updates->presentUpdateConfirmation();
    ASSERT_NE(launched.delegate.mainWindow(), nullptr);
    EXPECT_TRUE(launched.delegate.mainWindow()->isVisible());
    EXPECT_FALSE(launched.exited.has_value());
    updates->terminateForUpdate();
    EXPECT_EQ(launched.exited, 0);
    EXPECT_TRUE(launched.delegate.explicitQuitRequested());
}

TEST(AppDelegate, TurningTheDockIconPreferenceOnAndOffFollowsTheWindows)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome != nullptr; }));
    DockPolicyBackend& backend = launched.delegate.dockPolicy().backend();
    // Lets the switch queued by the launch run first, as it could otherwise undo the policy forced
    // on the next line. Starting from accessory means that only the preference can bring regular
    // about.
    QCoreApplication::processEvents();
    backend.setPolicy(DockPolicyBackend::Policy::accessory);

    Preferences::shared().setValue(QStringLiteral("showDockIcon"), true);
    EXPECT_TRUE(waitUntil([&] { return backend.policy() == DockPolicyBackend::Policy::regular; }));
    Preferences::shared().setValue(QStringLiteral("showDockIcon"), false);
    EXPECT_TRUE(waitUntil([&] { return backend.policy() == DockPolicyBackend::Policy::accessory; }));
    // The preferences are shared across the process, so a value left behind would reach the tests
    // that follow.
    Preferences::shared().remove(QStringLiteral("showDockIcon"));
}

namespace {

enum class CloseBy { closeButton, closeWindowCommand, refusedQuit };

struct TaskbarRow {
    const char* name;
    bool showInTaskbar;  // "showDockIcon"
    CloseBy closeBy;
    bool keepsEntry;  // minimised and still shown rather than hidden
};

void PrintTo(const TaskbarRow& row, std::ostream* out)
{
    *out << row.name;
}

class TaskbarEntryRows : public ::testing::TestWithParam<TaskbarRow> {};

// "showDockIcon" set for one test, removed after it.
struct ShowInTaskbar {
    explicit ShowInTaskbar(bool on) { set(on); }
    // Removes the key rather than restoring an earlier value, so the tests must not rely on one
    // that was set before.
    ~ShowInTaskbar() { Preferences::shared().remove(QStringLiteral("showDockIcon")); }
    // Static, so a test can flip the preference midway while the object it created still cleans up
    // at the end.
    static void set(bool on) { Preferences::shared().setValue(QStringLiteral("showDockIcon"), on); }
};

void closeMainWindow(AppDelegate& delegate, CloseBy how)
{
    // QWidget::close() takes the same close-event path as the title bar button. The command is
    // found by its shortcut, and Reason::other is a reason the gate refuses, which puts the
    // windows away without exiting.
    switch (how) {
    case CloseBy::closeButton:
        delegate.mainWindow()->close();
        break;
    case CloseBy::closeWindowCommand:
        for (QAction* action : delegate.mainWindow()->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Quit))
                action->trigger();
        break;
    case CloseBy::refusedQuit:
        delegate.requestTermination(Reason::other);
        break;
    }
}

}

TEST_P(TaskbarEntryRows, ClosingTheMainWindowMinimisesItOnlyWhileShowInTaskbarIsOn)
{
    const TaskbarRow& row = GetParam();
    TempHome home;
    // Set before the delegate exists, so the launch already sees it, and removed only after the
    // delegate is gone.
    ShowInTaskbar preference(row.showInTaskbar);
    std::optional<int> exited;
    AppDelegate delegate;
    delegate.setExit([&](int status) { exited = status; });
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    delegate.presentAppView();
    QCoreApplication::processEvents();
    QWidget* window = delegate.mainWindow();
    ASSERT_TRUE(window && window->isVisible());

    closeMainWindow(delegate, row.closeBy);
    QCoreApplication::processEvents();
    EXPECT_FALSE(exited.has_value());
    // Qt reports a minimised window as visible, so a parked window gives true for both calls and a
    // hidden one false for both.
    EXPECT_EQ(window->isVisible(), row.keepsEntry);
    EXPECT_EQ(window->isMinimized(), row.keepsEntry);
    DockPolicyBackend& backend = delegate.dockPolicy().backend();
    EXPECT_FALSE(backend.userWindowVisible(nullptr)) << "a window parked in the task bar counts as closed";
    // With the preference off, the command and the refused quit give up the task-bar presence but
    // the close button does not: "close_button_off" expects regular, "close_window_command_off"
    // expects accessory.
    const bool dropsPresence = !row.showInTaskbar && row.closeBy != CloseBy::closeButton;
    EXPECT_EQ(backend.policy(), dropsPresence ? DockPolicyBackend::Policy::accessory : DockPolicyBackend::Policy::regular);

    // The tray's "open" brings it back as a normal window either way.
    delegate.presentAppView();
    EXPECT_EQ(delegate.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

INSTANTIATE_TEST_SUITE_P(
    Closes, TaskbarEntryRows,
    ::testing::Values(TaskbarRow {"close_button_on", true, CloseBy::closeButton, true},
                      TaskbarRow {"close_button_off", false, CloseBy::closeButton, false},
                      TaskbarRow {"close_window_command_on", true, CloseBy::closeWindowCommand, true},
                      TaskbarRow {"close_window_command_off", false, CloseBy::closeWindowCommand, false},
                      TaskbarRow {"refused_quit_on", true, CloseBy::refusedQuit, true},
                      TaskbarRow {"refused_quit_off", false, CloseBy::refusedQuit, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A launched shell with "showDockIcon" on and its main window open.
struct OpenUnderShowInTaskbar {
    OpenUnderShowInTaskbar()
        : port(configure(home, false))
        , launched(recorded.seams())
    {
        // A constructor cannot use the ASSERT macros, so a launch that never shows the first-run
        // window leaves the pointer null and each test asserts on it.
        if (!waitUntil([&] { return recorded.welcome != nullptr; }))
            return;
        launched.delegate.presentAppView();
        QCoreApplication::processEvents();  // the window's activation
        window = launched.delegate.mainWindow();
    }
    DockPolicyBackend::Policy policy() { return launched.delegate.dockPolicy().backend().policy(); }

    // The order of the members matters: configure() needs the home, the launch needs the settings,
    // the preference and the seams in place, and destruction runs the other way, ending the
    // delegate first.
    TempHome home;
    int port;
    ShowInTaskbar preference {true};
    RecordedSeams recorded;
    Launched launched;
    QWidget* window = nullptr;
};

}

TEST(AppDelegate, TurningShowInTaskbarOffHidesTheParkedWindowAndOnAgainParksIt)
{
    OpenUnderShowInTaskbar shell;
    ASSERT_NE(shell.window, nullptr);
    shell.launched.delegate.hideWindowsAndDropDockIcon();
    QWidget* window = shell.window;
    ASSERT_TRUE(window->isVisible() && window->isMinimized());

    ShowInTaskbar::set(false);
    // The change of preference may reach the delegate on a later turn of the loop, hence the wait.
    // The policy must have followed by the time the window is hidden.
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::accessory);

    ShowInTaskbar::set(true);
    EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->isMinimized(); }));
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::regular);
}

TEST(AppDelegate, TurningShowInTaskbarOnAfterTheCloseButtonHidTheWindowParksIt)
{
    OpenUnderShowInTaskbar shell;
    ASSERT_NE(shell.window, nullptr);
    ShowInTaskbar::set(false);
    // Lets the change take effect before the window closes; otherwise the close could still park
    // it.
    QCoreApplication::processEvents();
    shell.window->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(shell.window->isVisible());
    ASSERT_EQ(shell.policy(), DockPolicyBackend::Policy::regular) << "the close button keeps the presence";

    ShowInTaskbar::set(true);
    EXPECT_TRUE(waitUntil([&] { return shell.window->isVisible() && shell.window->isMinimized(); }));
}

TEST(AppDelegate, AWindowTheUserMinimisedStaysWhenShowInTaskbarGoesOff)
{
    OpenUnderShowInTaskbar shell;
    ASSERT_NE(shell.window, nullptr);
    // Minimised directly and not through the delegate, which is what separates this window from a
    // parked one.
    shell.window->showMinimized();

    ShowInTaskbar::set(false);
    // Nothing is expected to happen, so there is no condition to wait for; a few turns give an
    // unwanted hide its chance.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(shell.window->isVisible() && shell.window->isMinimized());
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::regular);
}

TEST(AppDelegateLaunch, WithShowInTaskbarOnTheLaunchLeavesTheMainWindowMinimised)
{
    // Each round has its own home, preference and delegate, all destroyed before the next begins.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        TempHome home;
        configure(home, true);
        useDevelopmentScript(home);
        home.setEnv("VORN_PORT", QByteArray("70000"));  // the start fails at once
        ShowInTaskbar preference(on);
        RecordedSeams recorded;
        Launched launched(recorded.seams());
        // The second tray marks the end of the failed start; the extra turns after it let any
        // queued window work finish.
        ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QWidget* window = launched.delegate.mainWindow();
        if (!on) {
            EXPECT_EQ(window, nullptr) << "the tray-only launch makes no window";
        } else {
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible() && window->isMinimized());
            launched.delegate.presentAppView();
            EXPECT_TRUE(window->isVisible() && !window->isMinimized());
        }
        launched.delegate.applicationWillTerminate(1s);
    }
}
