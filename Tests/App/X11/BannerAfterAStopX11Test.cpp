// The application with its server, its main window at the size it opens at on
// a netbook's 1024x600 screen under openbox, and the real pointer (XTest): the
// server is stopped from a terminal (`vorn-cli stop`) while a screen shows.
// The banner that says the server cannot be reached covers none of the page's
// first section: at once when the pointer is on the sidebar, after the
// pointer's first move when it rests on the page (nothing moves under it
// before). On Status, the Start Server that took Stop's place then takes the
// click. Screenshots go to the render folder.
#include "App/AppDelegateHarness.h"

#include "AppView/AppView.h"
#include "AppView/ContentScaffold.h"
#include "AppView/SettingsSidebar.h"
#include "AppView/SidebarRow.h"
#include "Support/FirstSection.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/FocusKeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;

namespace {

using Kind = ServerProcess::State::Kind;

const QString kCli = QStringLiteral(VORN_BUNDLE_DIR "/Contents/MacOS/vorn-cli");

enum class Pointer { onTheSidebar, restingOnThePage };

struct StopRow {
    const char* name;
    AppSection section;
    Pointer pointer;
    // The Server screen says "Not running" in its own notice, with no banner.
    bool bannerComes = true;
};

void PrintTo(const StopRow& row, std::ostream* out)
{
    *out << row.name;
}

// Long pages, pages that fit the window, and the Logs screen, which does not scroll.
const StopRow kRows[] = {
    {"status_sidebar", AppSection::status, Pointer::onTheSidebar},
    {"status_resting", AppSection::status, Pointer::restingOnThePage},
    {"server_sidebar", AppSection::server, Pointer::onTheSidebar, false},
    {"server_resting", AppSection::server, Pointer::restingOnThePage, false},
    {"models_sidebar", AppSection::models, Pointer::onTheSidebar},
    {"models_resting", AppSection::models, Pointer::restingOnThePage},
    {"downloads_sidebar", AppSection::downloads, Pointer::onTheSidebar},
    {"downloads_resting", AppSection::downloads, Pointer::restingOnThePage},
    {"integrations_sidebar", AppSection::integrations, Pointer::onTheSidebar},
    {"integrations_resting", AppSection::integrations, Pointer::restingOnThePage},
    {"security_sidebar", AppSection::security, Pointer::onTheSidebar},
    {"security_resting", AppSection::security, Pointer::restingOnThePage},
    {"network_sidebar", AppSection::network, Pointer::onTheSidebar},
    {"network_resting", AppSection::network, Pointer::restingOnThePage},
    {"performance_sidebar", AppSection::performance, Pointer::onTheSidebar},
    {"performance_resting", AppSection::performance, Pointer::restingOnThePage},
    {"logs_sidebar", AppSection::logs, Pointer::onTheSidebar},
    {"logs_resting", AppSection::logs, Pointer::restingOnThePage},
};

void movePointer(const QPoint& global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void clickAt(const QPoint& global)
{
    movePointer(global);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Once the window has stood still on the screen for a moment: the window
// manager may still be placing a window it has just framed, and a click
// aimed before that lands beside the row it meant.
bool standsStill(const QWidget& window)
{
    QRect last;
    QElapsedTimer still;
    return waitUntil([&] {
        const QRect now(window.mapToGlobal(QPoint(0, 0)), window.size());
        if (now != last || !still.isValid()) {
            last = now;
            still.start();
        }
        return still.elapsed() >= 300;
    }, std::chrono::seconds(10));
}

QRect onWindow(const QWidget* widget, const QWidget& window)
{
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// `vorn-cli stop`, as from a terminal, while the event loop runs: the
// application carries the command out on its main thread.
bool stopFromTheTerminal()
{
    QProcess tool;
    tool.start(kCli, {QStringLiteral("stop")});
    return waitUntil([&] { return tool.state() == QProcess::NotRunning; }, 40s) && tool.exitCode() == 0;
}

QAbstractButton* heroButton(QWidget* screen, const QString& label)
{
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == label)
            return button;
    return nullptr;
}

// Where the user's pointer rests on the page: Status's Stop, else the page's
// first control in view, else (a library with no model yet) its first section.
QWidget* firstControl(QWidget* screen, AppSection section)
{
    if (section == AppSection::status)
        return heroButton(screen, QStringLiteral("Stop"));
    for (QWidget* control : FocusKeeper::controls(screen))
        if (!control->visibleRegion().isEmpty())
            return control;
    return FirstSection::of(screen);
}

void saveWindow(QWidget& window, const QString& name)
{
    QDir().mkpath(QStringLiteral(VORN_APP_RENDER_DIR));
    const QString path = QDir(QStringLiteral(VORN_APP_RENDER_DIR)).filePath(name + QStringLiteral(".png"));
    window.grab().save(path);
    std::cout << "screenshot " << path.toStdString() << std::endl;
}

class BannerAfterAStop : public testing::TestWithParam<StopRow> {};

}

TEST_P(BannerAfterAStop, ThePagesFirstSectionShowsBelowTheBanner)
{
    const StopRow& row = GetParam();
    TempHome home;
    configure(home, true);
    useDevelopmentScript(home);
    RecordedSeams recorded;
    Launched launched(recorded.seams());
    ASSERT_TRUE(launched.serverRuns());
    launched.delegate.presentAppView();
    QWidget* shell = launched.delegate.mainWindow();
    ASSERT_NE(shell, nullptr);
    auto* window = qobject_cast<AppView*>(shell) ? qobject_cast<AppView*>(shell) : shell->findChild<AppView*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && !shell->windowHandle()->geometry().isEmpty(); }));
    xdotool({QStringLiteral("windowactivate"), QString::number(shell->winId())});
    ASSERT_TRUE(waitUntil([&] { return shell->isActiveWindow(); }));
    ASSERT_TRUE(standsStill(*shell));
    ContentScaffold& scaffold = *window->scaffold();

    // The user opens the screen from the sidebar.
    clickAt(centreOf(window->sidebar()->row(row.section)));
    ASSERT_TRUE(waitUntil([&] { return scaffold.section() == row.section && scaffold.screen(); }));
    QTest::qWait(1500);  // the screen's first read settles
    QWidget* screen = scaffold.screen();
    if (row.pointer == Pointer::restingOnThePage) {
        QWidget* control = firstControl(screen, row.section);
        ASSERT_NE(control, nullptr) << "no control in view to rest on";
        movePointer(centreOf(control));
        QTest::qWait(300);
    }
    const QPoint resting = QCursor::pos();
    // What the resting pointer is on (Status: Stop, which Start Server replaces).
    const QPointer<QWidget> under = QApplication::widgetAt(resting);
    const QPoint underBefore = under ? under->mapToGlobal(QPoint(0, 0)) : QPoint();
    QWidget* first = FirstSection::of(screen);
    ASSERT_NE(first, nullptr);
    const QRect firstBefore = onWindow(first, *window);
    QWidget* const firstScreen = screen;

    ASSERT_TRUE(stopFromTheTerminal());
    ASSERT_TRUE(waitUntil([&] { return launched.delegate.services().serverState().kind == Kind::stopped; }, 30s));
    PinnedBanner* banner = scaffold.pinnedBanner();
    const auto bannerShown = [&] { return banner->isVisible() && !banner->shownErrors().isEmpty(); };
    if (row.bannerComes && !waitUntil(bannerShown, 8s)) {
        // A screen that reads only as it opens: the user opens it again with
        // the sidebar's keys (Up, Down), the pointer where it was.
        ASSERT_TRUE(window->sidebar()->hasFocus());
        xdotool({QStringLiteral("key"), QStringLiteral("Up")});
        ASSERT_TRUE(waitUntil([&] { return scaffold.section() != row.section; }));
        xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        ASSERT_TRUE(waitUntil([&] { return scaffold.section() == row.section; }));
        screen = scaffold.screen();
        first = FirstSection::of(screen);
    }
    if (row.bannerComes) {
        ASSERT_TRUE(waitUntil(bannerShown, 20s));
    } else {
        QTest::qWait(6000);  // past the next poll
    }
    QTest::qWait(500);

    if (row.pointer == Pointer::restingOnThePage) {
        // Nothing has moved under the resting pointer; it moves a few pixels.
        const bool onTheFirst = first && firstBefore.contains(window->mapFromGlobal(resting));
        if (under) {
            EXPECT_EQ(under->mapToGlobal(QPoint(0, 0)), underBefore) << "moved under the resting pointer";
        } else if (onTheFirst && FirstSection::of(screen) == first && screen == firstScreen) {
            EXPECT_EQ(onWindow(first, *window).topLeft(), firstBefore.topLeft()) << "moved under the resting pointer";
        }
        movePointer(resting + QPoint(3, 2));
    }
    EXPECT_TRUE(waitUntil([&] { return !bannerShown() || FirstSection::belowBanner(screen, banner, *window); }, 5s))
        << "the first section starts at y "
        << (FirstSection::of(screen) ? onWindow(FirstSection::of(screen), *window).top() : -1)
        << ", the banner ends at y " << onWindow(banner, *window).bottom();
    QTest::qWait(300);
    saveWindow(*shell, QStringLiteral("banner-after-stop-%1").arg(QLatin1String(row.name)));

    if (row.section == AppSection::status) {
        // Start Server in Stop's place answers the click.
        QAbstractButton* start = heroButton(screen, QStringLiteral("Start Server"));
        ASSERT_NE(start, nullptr);
        const QPoint spot = centreOf(start);
        EXPECT_EQ(shell->childAt(shell->mapFromGlobal(spot)), start) << "something else lies over Start Server";
        clickAt(spot);
        EXPECT_TRUE(waitUntil([&] { return launched.delegate.services().serverState().kind != Kind::stopped; }, 10s))
            << "the click at Start Server started nothing";
        EXPECT_TRUE(launched.serverRuns());
    }
    launched.delegate.requestTermination(QuitGate::Reason::reallyLogOut);
    waitUntil([&] { return launched.exited.has_value(); }, 30s);
}

INSTANTIATE_TEST_SUITE_P(EveryScreenKind, BannerAfterAStop, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });
