// Where the main window first appears under a real window manager: inside the
// screen's available area with the frame openbox puts around it.
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include "App/AppDelegate.h"
#include "App/X11/X11Properties.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

struct Height {
    const char* name;
    bool ownSize;
    int overScreen;  // otherwise: the window's height less the available height
};

void PrintTo(const Height& row, std::ostream* out)
{
    *out << row.name;
}

class MainWindowPlacementX11 : public ::testing::TestWithParam<Height> {};

}

TEST_P(MainWindowPlacementX11, TheMainWindowOpensInsideTheAvailableAreaFrameIncluded)
{
    TempHome home;
    AppDelegate delegate;
    delegate.setExit([](int) {});
    delegate.applicationWillFinishLaunching();
    QCoreApplication::processEvents();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    delegate.presentAppView();
    QWidget* window = delegate.mainWindow();
    if (!GetParam().ownSize) {
        window->hide();
        window->resize(window->width(), available.height() + GetParam().overScreen);
        delegate.presentAppView();
    }
    const auto id = static_cast<uint32_t>(window->winId());
    QRect framed;
    ASSERT_TRUE(waitUntil([&] { return !(framed = X11Properties::framedGeometry(id)).isEmpty(); }, 10s));
    // The window manager places it, then the correction moves it: on a loaded
    // machine either may take a while, so wait for the outcome, not a fixed time.
    const bool inside = waitUntil([&] { return available.contains(framed = X11Properties::framedGeometry(id)); }, 10s);
    EXPECT_TRUE(inside) << "frame " << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                        << framed.height() << " outside " << available.width() << "x" << available.height();
}

INSTANTIATE_TEST_SUITE_P(Heights, MainWindowPlacementX11,
                         ::testing::Values(Height {"own_size", true, 0},
                                           // fits only without its title bar
                                           Height {"nearly_the_screens_height", false, -15},
                                           Height {"taller_than_the_screen", false, 60}),
                         [](const auto& info) { return std::string(info.param.name); });
