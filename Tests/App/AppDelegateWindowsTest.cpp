// The application shell's windows: the close command, the task-bar entry
// ("showDockIcon") and the main window it parks.
#include "AppDelegateHarness.h"

#include "AppView/AppView.h"
#include "Support/MappedFontFiles.h"
#include "Theme/DrawingCaches.h"

#include <QAction>
#include <QPointer>

#include <gtest/gtest.h>

#include <ostream>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;
using Reason = QuitGate::Reason;

namespace {

// The close button and the command act on the window itself, whereas the refused quit goes through
// the termination gate and reaches the window from there.
enum class CloseBy { closeButton, closeWindowCommand, refusedQuit };

struct TaskbarRow {
    const char* name;
    bool showInTaskbar;  // "showDockIcon"
    CloseBy closeBy;
    bool keepsEntry;  // minimised and still shown rather than hidden
};

// Has to share the namespace of TaskbarRow to be found by GoogleTest, which then names the row in
// a failure.
void PrintTo(const TaskbarRow& row, std::ostream* out)
{
    *out << row.name;
}

class TaskbarEntryRows : public ::testing::TestWithParam<TaskbarRow> {};

// The window must exist before this is called, since the first two ways use the pointer unchecked.
// The caller runs the event loop afterwards.
void closeMainWindow(AppDelegate& delegate, CloseBy how)
{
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

// A launched shell with "showDockIcon" on and its main window open.
struct OpenUnderShowInTaskbar {
    // Works on a first run, so no server is involved; the main window is then opened beside the
    // recorded first-run window.
    OpenUnderShowInTaskbar()
        : port(configure(home, false))
        , launched(recorded.seams())
    {
        if (!waitUntil([&] { return recorded.welcome != nullptr; }))
            return;
        launched.delegate.presentAppView();
        QCoreApplication::processEvents();  // the window's activation
        // Stays null if the launch timed out, so every test that uses this struct asserts on it
        // first.
        window = launched.delegate.mainWindow();
    }
    DockPolicyBackend::Policy policy() { return launched.delegate.dockPolicy().backend().policy(); }

    // Initialisation follows this order and not that of the constructor's list, so moving the
    // launch above the home, the preference or the seams would start it too early.
    TempHome home;
    int port;
    ShowInTaskbar preference {true};
    RecordedSeams recorded;
    Launched launched;
    QWidget* window = nullptr;
};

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
    // If several actions carried this shortcut, the last one would be taken.
    for (QAction* action : window->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Quit))
            closeWindow = action;
    ASSERT_NE(closeWindow, nullptr);
    EXPECT_EQ(closeWindow->text(), QStringLiteral("Close Window"));
    closeWindow->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    // The command gives up the task-bar presence together with the window, and the later
    // presentAppView() must restore both.
    EXPECT_EQ(delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::accessory);
    EXPECT_FALSE(exited.has_value());

    // Brought forward again, it is the same window.
    delegate.presentAppView();
    EXPECT_EQ(delegate.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::regular);
}

TEST(AppDelegate, TurningTheDockIconPreferenceOnAndOffFollowsTheWindows)
{
    TempHome home;
    configure(home, false);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome != nullptr; }));
    DockPolicyBackend& backend = launched.delegate.dockPolicy().backend();
    QCoreApplication::processEvents();
    // A known starting point: with the policy forced to accessory, reaching regular can only be
    // the work of the preference.
    backend.setPolicy(DockPolicyBackend::Policy::accessory);

    Preferences::shared().setValue(QStringLiteral("showDockIcon"), true);
    EXPECT_TRUE(waitUntil([&] { return backend.policy() == DockPolicyBackend::Policy::regular; }));
    Preferences::shared().setValue(QStringLiteral("showDockIcon"), false);
    EXPECT_TRUE(waitUntil([&] { return backend.policy() == DockPolicyBackend::Policy::accessory; }));
    Preferences::shared().remove(QStringLiteral("showDockIcon"));
}

TEST_P(TaskbarEntryRows, ClosingTheMainWindowMinimisesItOnlyWhileShowInTaskbarIsOn)
{
    const TaskbarRow& row = GetParam();
    TempHome home;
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
    EXPECT_EQ(window->isVisible(), row.keepsEntry);
    // Paired with the visibility check, this tells parked from hidden: "refused_quit_on" expects
    // true for both, "refused_quit_off" false for both.
    EXPECT_EQ(window->isMinimized(), row.keepsEntry);
    DockPolicyBackend& backend = delegate.dockPolicy().backend();
    EXPECT_FALSE(backend.userWindowVisible(nullptr)) << "a window parked in the task bar counts as closed";
    const bool dropsPresence = !row.showInTaskbar && row.closeBy != CloseBy::closeButton;
    EXPECT_EQ(backend.policy(), dropsPresence ? DockPolicyBackend::Policy::accessory : DockPolicyBackend::Policy::regular);

    // The tray's "open" brings it back as a normal window either way.
    delegate.presentAppView();
    EXPECT_EQ(delegate.mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// In each row the last value equals the preference: the way of closing does not decide whether the
// entry stays, only whether the policy drops when it goes.
INSTANTIATE_TEST_SUITE_P(
    Closes, TaskbarEntryRows,
    ::testing::Values(TaskbarRow {"close_button_on", true, CloseBy::closeButton, true},
                      TaskbarRow {"close_button_off", false, CloseBy::closeButton, false},
                      TaskbarRow {"close_window_command_on", true, CloseBy::closeWindowCommand, true},
                      TaskbarRow {"close_window_command_off", false, CloseBy::closeWindowCommand, false},
                      TaskbarRow {"refused_quit_on", true, CloseBy::refusedQuit, true},
                      TaskbarRow {"refused_quit_off", false, CloseBy::refusedQuit, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A main window the user closed and left closed goes, with its screens, once
// the seams' time is up; the tray's "open" then makes a new one.
class ReleasedWindowRows : public ::testing::TestWithParam<CloseBy> {};

TEST_P(ReleasedWindowRows, AMainWindowLeftClosedIsReleasedAndOpensAgainAsANewOne)
{
    TempHome home;
    AppSeams seams = AppSeams::standard();
    // Shortened so that the release comes within the default wait of waitUntil. It has to be set
    // before the delegate is built from these seams.
    seams.closedWindowKept = 200ms;
    AppDelegate delegate(seams);
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    // An earlier test's windows left their fonts in the cache.
    DrawingCaches::release();
    // The baseline for the comparison: font files mapped before the window opened cannot be
    // charged to it.
    const QSet<QString> facesBefore = mappedFontFiles(FontMapping::faces);
    delegate.presentAppView();
    QCoreApplication::processEvents();
    // A QPointer turns null when its widget is destroyed, which is how the test sees the release
    // without touching a dead pointer.
    const QPointer<QWidget> window = delegate.mainWindow();
    ASSERT_TRUE(window && window->isVisible());
    // Renders the window into a pixmap, so its text is really drawn and its fonts are mapped even
    // if no paint event has come yet.
    window->grab();
    // Set difference: with {A, B} mapped before and {A, B, C} now, only C belongs to the window.
    const QSet<QString> facesOfWindow = mappedFontFiles(FontMapping::faces) - facesBefore;
    ASSERT_FALSE(facesOfWindow.isEmpty()) << "the window wrote in no font of its own, so none can be seen to go";

    closeMainWindow(delegate, GetParam());
    // Hiding is not enough here; the widget itself must be destroyed, and the delegate must then
    // report no main window.
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << "the closed window is kept";
    EXPECT_EQ(delegate.mainWindow(), nullptr);
    QSet<QString> kept;
    // The intersection leaves those of the window's fonts that are still mapped. It is stored on
    // each try, so the failure message lists what remained at the last one.
    EXPECT_TRUE(waitUntil([&] { return (kept = mappedFontFiles(FontMapping::faces) & facesOfWindow).isEmpty(); }))
        << "the closed window's fonts are kept: " << QStringList(kept.cbegin(), kept.cend()).join(QStringLiteral(", ")).toStdString();

    delegate.presentAppView();
    // The old window is known to be gone at this point, so whatever is returned must have been
    // newly made.
    ASSERT_NE(delegate.mainWindow(), nullptr);
    EXPECT_TRUE(delegate.mainWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Closes, ReleasedWindowRows,
                         ::testing::Values(CloseBy::closeButton, CloseBy::closeWindowCommand),
                         [](const auto& info) {
                             // Tells just two values apart. Another way of closing added to the
                             // list needs a name of its own, as it would otherwise repeat
                             // "close_window_command" and test names must be unique.
                             return std::string(info.param == CloseBy::closeButton ? "close_button" : "close_window_command");
                         });

TEST(AppDelegate, TurningShowInTaskbarOffHidesTheParkedWindowAndOnAgainParksIt)
{
    OpenUnderShowInTaskbar shell;
    ASSERT_NE(shell.window, nullptr);
    // Parks the window through the delegate, so the delegate knows that it was the one to minimise
    // it.
    shell.launched.delegate.hideWindowsAndDropDockIcon();
    QWidget* window = shell.window;
    ASSERT_TRUE(window->isVisible() && window->isMinimized());

    ShowInTaskbar::set(false);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::accessory);

    // The window went into hiding from the parked state and must come back in that state,
    // minimised and not raised in front of the user.
    ShowInTaskbar::set(true);
    EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->isMinimized(); }));
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::regular);
}

TEST(AppDelegate, TurningShowInTaskbarOnAfterTheCloseButtonHidTheWindowParksIt)
{
    OpenUnderShowInTaskbar shell;
    ASSERT_NE(shell.window, nullptr);
    ShowInTaskbar::set(false);
    QCoreApplication::processEvents();
    // With the preference already off, the close button hides the window but leaves the policy at
    // regular, so the step below starts from a hidden window with its presence intact.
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
    shell.window->showMinimized();

    ShowInTaskbar::set(false);
    // The test expects no change, so it only gives the preference time to be noticed before
    // checking that the window and the policy stayed as they were.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(shell.window->isVisible() && shell.window->isMinimized());
    EXPECT_EQ(shell.policy(), DockPolicyBackend::Policy::regular);
}
