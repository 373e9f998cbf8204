// The application shell's launch: the tray beside a failed start, the first
// run, a later start handing over its arguments.
#include "AppDelegateHarness.h"

#include "AppView/AppView.h"
#include "Server/PythonRuntime.h"

#include <gtest/gtest.h>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;
using Reason = QuitGate::Reason;

// The tray is built twice: first as the server is created, with no error, then again with the
// error once the start has failed. Both must carry the same server object the delegate holds, so a
// failed start does not leave the tray without one. The test then drives the second tray's
// callbacks to check which section of the main window each leads to.
TEST(AppDelegateLaunch, AStartThatFailsKeepsTheServerInTheTrayBesideTheError)
{
    TempHome home;
    configure(home, true);
    useDevelopmentScript(home);
    // The settings file holds a valid port, so the error expected below shows that this variable
    // wins over it. 70000 lies above 65535 and the start is refused for its port.
    home.setEnv("VORN_PORT", QByteArray("70000"));
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;

    // The checks below index both entries, so the test stops here unless the second tray has been
    // recorded.
    ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
    ASSERT_NE(delegate.server(), nullptr);
    EXPECT_EQ(recorded.menubars[0].server, delegate.server());
    EXPECT_FALSE(recorded.menubars[0].lastError.has_value());
    EXPECT_EQ(recorded.menubars[1].server, delegate.server()) << "later starts must show in the tray";
    EXPECT_EQ(recorded.menubars[1].lastError, QStringLiteral("Port must be a number between 1 and 65535."));
    EXPECT_EQ(delegate.services().server(), delegate.server());

    // The tray's actions lead to the main window's sections.
    // The main window applies each request as it opens (or at once when open) and clears it.
    recorded.menubars[1].callbacks.openModelSettings(QStringLiteral("llama-3"));
    auto* window = qobject_cast<AppView*>(delegate.mainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The requested section is cleared once applied, but the model's ID stays set after the window
    // has opened. It goes away only with the next request, for the appearance section, which names
    // no model.
    EXPECT_EQ(delegate.services().modelDetailID(), QStringLiteral("llama-3"));
    EXPECT_EQ(window->viewModel().selection(), AppSection::models);
    EXPECT_EQ(delegate.services().requestedSection(), std::nullopt);
    recorded.menubars[1].callbacks.openAppearanceSettings();
    EXPECT_EQ(window->viewModel().selection(), AppSection::appearance);
    EXPECT_EQ(delegate.services().requestedSection(), std::nullopt);
    EXPECT_EQ(delegate.services().modelDetailID(), std::nullopt);
    // Nothing here asked the application to quit, so the test runs the termination sequence
    // itself.
    delegate.applicationWillTerminate(1s);
}

// With no Python to run, the delegate has no server object at all, unlike a start refused for its
// port. There is then a single tray to wait for, with a null server and the error already set.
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
    // Only the beginning of the message is compared; what follows "Tried: " is not checked.
    EXPECT_TRUE(recorded.menubars[0].lastError->startsWith(QStringLiteral("Python runtime not found. Tried: ")));
    // The command goes straight to the handler, not through the socket file, and the reply must be
    // a status rather than a start that hangs.
    const auto reply = runTask(delegate.controlHandler().handleAppControl(AppControlServer::Command::start));
    EXPECT_EQ(reply.status, QStringLiteral("unavailable"));
    delegate.applicationWillTerminate(1s);
}

// Without settings.json the launch takes the first-run path: the welcome is shown and neither a
// server nor a tray is made. Closing it then leaves nothing to keep the application for, so it
// must end with status 0 and count as an explicit quit.
TEST(AppDelegateLaunch, AFirstRunShowsTheWelcomeAndQuitsWhenItClosesWithoutAServer)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    AppDelegate& delegate = launched.delegate;
    const std::optional<int>& exited = launched.exited;

    // The pointer stays null until the delegate asks for its welcome, so it is tested before the
    // flag behind it is read.
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome && recorded.welcome->shown; }));
    EXPECT_EQ(delegate.server(), nullptr) << "a first run starts no server";
    EXPECT_TRUE(recorded.menubars.empty());
    emit recorded.welcome->willClose();
    ASSERT_TRUE(waitUntil([&] { return exited.has_value(); }));
    EXPECT_EQ(exited, 0);
    EXPECT_TRUE(delegate.explicitQuitRequested());
}

// The welcome hands a running server to the delegate, which takes ownership. One tray appears at
// the handover and a rebuilt one when the welcome closes. The quit at the end must also end this
// server's process, although the delegate did not start it.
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
    auto server = std::make_unique<ServerProcess>(PythonRuntime::resolve(), QStringLiteral("127.0.0.1"), port,
                                                  home.file(QStringLiteral("base")));
    // Ownership moves away with didFinish below, so the plain pointer is kept to recognise the
    // same server in the tray.
    ServerProcess* started = server.get();
    delegate.services().bind(started);
    started->start();
    recorded.didFinish(std::move(server));
    // No wait is needed: the tray is made before didFinish returns.
    ASSERT_EQ(recorded.menubars.size(), 1u);
    EXPECT_EQ(recorded.menubars[0].server, started);
    ASSERT_TRUE(launched.serverRuns());
    // Read while the server runs, since the process can only be looked for after the quit by an ID
    // taken earlier.
    const qint32 child = delegate.services().serverState().pid;

    emit recorded.welcome->willClose();
    ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
    EXPECT_FALSE(exited.has_value()) << "closing the welcome with a server keeps the application";
    // The rebuilt tray looks for its icon again; the hidden-icon alert comes once.
    EXPECT_TRUE(recorded.menubars[0].callbacks.claimTrayHiddenAlert());
    // The claim is shared by the trays: the first call, on the old tray, gets true, then the new
    // tray and the old one both get false. A flag kept per tray would answer true here.
    EXPECT_FALSE(recorded.menubars[1].callbacks.claimTrayHiddenAlert());
    EXPECT_FALSE(recorded.menubars[0].callbacks.claimTrayHiddenAlert());

    recorded.menubars[1].callbacks.requestQuit();
    EXPECT_EQ(exited, 0);
    // A dead child keeps its /proc entry until its parent has collected its exit status, so the
    // missing entry proves both that it ended and that it was reaped.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(child)); }, 2s));
}

// While the first-run window is open, a plain start and the main link bring that window forward.
// An assistant argument goes to the assistant alone, and an address of another scheme does
// nothing. The main window must stay unmade throughout.
TEST(AppDelegateLaunch, ALaterStartRaisesTheOpenFirstRunWindowAndAsksTheAssistantsOnlyWhatItNames)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    // The services own the recorder; this pointer is for reading its steps while the delegate
    // lives.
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

    for (const QStringList& arguments : {QStringList {"vorn"}, QStringList {"vorn", "vornapp://main"}}) {
        // Reset before each handover, so that a true value can only come from a new call to
        // show().
        recorded.welcome->shown = false;
        delegate.handOver(arguments);
        EXPECT_TRUE(recorded.welcome->shown) << arguments.join(' ').toStdString();
    }
    recorded.welcome->shown = false;
    delegate.handOver({"vorn", "--ask"});
    delegate.handOver({"vorn", "--talk"});
    delegate.handOver({"vorn", "https://example.com"});
    EXPECT_FALSE(recorded.welcome->shown);
    EXPECT_EQ(delegate.mainWindow(), nullptr) << "the main window opened over the first-run window";
    // The exact list also proves that the two plain starts and the web address asked the
    // assistants for nothing.
    EXPECT_EQ(askAI->steps, (QStringList {"start", "ask", "talk"}));
    EXPECT_FALSE(launched.exited.has_value());
}

// Each assistant is tried off and on. With "--talk" off, no "talk" step may be recorded and the
// main window opens at the Ask AI section; with it on, the step is recorded and no window is made.
TEST(AppDelegateLaunch, TheLauncherActionOfAnAssistantThatIsOffOpensTheAskAISettings)
{
    struct Row {
        const char* argument;
        bool on;
        const char* shortcut;  // the step recorded when the assistant is on
    };
    for (const Row& row : {Row {"--ask", false, "ask"}, Row {"--ask", true, "ask"}, Row {"--talk", false, "talk"},
                           Row {"--talk", true, "talk"}}) {
        SCOPED_TRACE(std::string(row.argument) + (row.on ? " on" : " off"));
        TempHome home;
        configure(home, true);
        useDevelopmentScript(home);
        RecordedSeams recorded;
        RecordingAskAI* askAI = nullptr;
        AppServicesFactories factories;
        factories.askAI = [&]() -> std::unique_ptr<AskAIControlling> {
            auto made = std::make_unique<RecordingAskAI>([] { return QString(); });
            // Both switches take the row's value, so the other assistant being on cannot explain a
            // result.
            made->askOn = made->talkOn = row.on;
            askAI = made.get();
            return made;
        };
        Launched launched(recorded.seams(), factories);
        AppDelegate& delegate = launched.delegate;
        // The arguments are handed over only after the launch has reached its tray, as a later
        // start would find it.
        ASSERT_TRUE(waitUntil([&] { return !recorded.menubars.empty(); }));
        delegate.handOver({"vorn", row.argument});
        EXPECT_EQ(askAI->steps.contains(QString::fromLatin1(row.shortcut)), row.on);
        // Casting a null main window gives null, so this one line serves both outcomes.
        auto* window = qobject_cast<AppView*>(delegate.mainWindow());
        if (row.on) {
            EXPECT_EQ(window, nullptr) << "the main window opened for an assistant that is on";
        } else {
            ASSERT_NE(window, nullptr) << "nothing answered the action";
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->viewModel().selection(), AppSection::askAI);
        }
        delegate.applicationWillTerminate(1s);
    }
}

// The same failing launch is run with the preference off and on: off makes no main window, on
// makes one that is minimised. Presenting it afterwards must restore that same window.
TEST(AppDelegateLaunch, WithShowInTaskbarOnTheLaunchLeavesTheMainWindowMinimised)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        TempHome home;
        configure(home, true);
        useDevelopmentScript(home);
        home.setEnv("VORN_PORT", QByteArray("70000"));  // the start fails at once
        // Set before the launch, which acts on it, and removed at the end of each round so that no
        // later test inherits it.
        ShowInTaskbar preference(on);
        RecordedSeams recorded;
        Launched launched(recorded.seams());
        ASSERT_TRUE(waitUntil([&] { return recorded.menubars.size() == 2; }));
        // A window that must not appear cannot be waited for. A few turns of the event loop give
        // one that was queued the chance to show up before the check.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QWidget* window = launched.delegate.mainWindow();
        if (!on) {
            EXPECT_EQ(window, nullptr) << "the tray-only launch makes no window";
        } else {
            ASSERT_NE(window, nullptr);
            // Qt counts a minimised window as visible, so both states are checked to tell it from
            // a hidden one.
            EXPECT_TRUE(window->isVisible() && window->isMinimized());
            launched.delegate.presentAppView();
            EXPECT_TRUE(window->isVisible() && !window->isMinimized());
        }
        launched.delegate.applicationWillTerminate(1s);
    }
}
