// "Show in Taskbar" under a real window manager: what openbox makes of the
// main window after a close, read from the X server (the window's WM_STATE
// and the root window's client list, which task bars show).
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/AppDelegate.h"
#include "AskAI/X11Keyboard.h"
#include "App/X11/X11Properties.h"
#include "Shared/Preferences.h"

#include <QProcess>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

using X11Properties::atom;
using X11Properties::property32;
using X11Properties::sendDeleteWindow;

enum class WmState { withdrawn = 0, normal = 1, iconic = 3 };

WmState wmState(uint32_t window)
{
    const std::vector<uint32_t> state = property32(window, "WM_STATE");
    return state.empty() ? WmState::withdrawn : static_cast<WmState>(state.front());
}

// Whether the window manager lists the window among its clients (task-bar entries).
bool listed(uint32_t window)
{
    for (const uint32_t client : property32(X11Keyboard::rootWindow(), "_NET_CLIENT_LIST"))
        if (client == window)
            return true;
    return false;
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

enum class CloseBy { titleBarButton, ctrlQ };

struct Row {
    const char* name;
    bool showInTaskbar;
    CloseBy closeBy;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// A shell whose main window is open and active on the desktop.
struct OpenShell {
    explicit OpenShell(bool showInTaskbar)
    {
        Preferences::shared().setValue(QStringLiteral("showDockIcon"), showInTaskbar);
        delegate.setExit([](int) {});
        delegate.applicationWillFinishLaunching();
        QCoreApplication::processEvents();
        delegate.presentAppView();
        window = delegate.mainWindow();
        id = static_cast<uint32_t>(window->winId());
        ready = waitUntil([&] { return window->isActiveWindow() && wmState(id) == WmState::normal && listed(id); });
    }
    ~OpenShell() { Preferences::shared().remove(QStringLiteral("showDockIcon")); }

    TempHome home;
    AppDelegate delegate;
    QWidget* window = nullptr;
    uint32_t id = 0;
    bool ready = false;
};

class TaskbarEntryX11 : public ::testing::TestWithParam<Row> {};

}

TEST_P(TaskbarEntryX11, AClosedMainWindowStaysInTheTaskbarOnlyWhileShowInTaskbarIsOn)
{
    const Row& row = GetParam();
    OpenShell shell(row.showInTaskbar);
    ASSERT_TRUE(shell.ready) << "the main window never came up";

    if (row.closeBy == CloseBy::titleBarButton)
        sendDeleteWindow(shell.id);
    else
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")}));

    if (!row.showInTaskbar) {
        EXPECT_TRUE(waitUntil([&] { return !listed(shell.id) && wmState(shell.id) == WmState::withdrawn; }));
        EXPECT_FALSE(shell.window->isVisible());
        return;
    }
    EXPECT_TRUE(waitUntil([&] { return wmState(shell.id) == WmState::iconic; })) << "not minimised";
    EXPECT_TRUE(listed(shell.id)) << "the taskbar entry went away";
    EXPECT_TRUE(shell.window->isVisible() && shell.window->isMinimized());

    // Activating the entry (what a task bar does on a click) brings the window back.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(shell.id)}));
    EXPECT_TRUE(waitUntil([&] {
        return wmState(shell.id) == WmState::normal && shell.window->isActiveWindow() && !shell.window->isMinimized();
    }));
    EXPECT_TRUE(shell.delegate.dockPolicy().backend().userWindowVisible(nullptr));
    EXPECT_EQ(shell.delegate.dockPolicy().backend().policy(), DockPolicyBackend::Policy::regular);
}

INSTANTIATE_TEST_SUITE_P(Closes, TaskbarEntryX11,
                         ::testing::Values(Row {"title_bar_on", true, CloseBy::titleBarButton},
                                           Row {"title_bar_off", false, CloseBy::titleBarButton},
                                           Row {"ctrl_q_on", true, CloseBy::ctrlQ},
                                           Row {"ctrl_q_off", false, CloseBy::ctrlQ}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskbarEntryX11Preference, TurningShowInTaskbarOffTakesTheWindowOutOfTheTaskbarAndOnPutsItBack)
{
    OpenShell shell(true);
    ASSERT_TRUE(shell.ready) << "the main window never came up";
    shell.delegate.hideWindowsAndDropDockIcon();
    ASSERT_TRUE(waitUntil([&] { return wmState(shell.id) == WmState::iconic && listed(shell.id); }));

    Preferences::shared().setValue(QStringLiteral("showDockIcon"), false);
    shell.delegate.dockPolicy().defaultsDidChange();
    EXPECT_TRUE(waitUntil([&] { return !listed(shell.id) && wmState(shell.id) == WmState::withdrawn; }));
    EXPECT_FALSE(shell.window->isVisible());

    // On again with the window hidden (as at a launch): it is mapped minimised.
    Preferences::shared().setValue(QStringLiteral("showDockIcon"), true);
    shell.delegate.dockPolicy().defaultsDidChange();
    EXPECT_TRUE(waitUntil([&] { return wmState(shell.id) == WmState::iconic && listed(shell.id); }));
    EXPECT_FALSE(shell.delegate.dockPolicy().backend().userWindowVisible(nullptr));

    // The tray's open shows it as a normal window, not minimised.
    shell.delegate.presentAppView();
    EXPECT_TRUE(waitUntil([&] { return wmState(shell.id) == WmState::normal && listed(shell.id); }));
    EXPECT_FALSE(shell.window->isMinimized());
}
