// The Server screen in the main window at the size it opens at, with the real
// pointer (XTest on the test's own desktop with openbox) resting on it while
// the server goes away: a stop brings the not-running notice without moving
// anything above it, and a crash while a field is being edited, with the
// automatic restart's reload, leaves the page where the user had scrolled it.
#include "AppView/OpenedAppView.h"

#include "AppView/ModelSettings/ModelSettingsTestSupport.h"
#include "AppView/Screens/Server/ServerEndpointsList.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/Screens/Server/ServerStateNotice.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "AppView/X11/ActiveSection.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/TextInput.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace std::chrono_literals;

namespace {

using Kind = ServerProcess::State::Kind;

QPoint onWindow(QWidget* widget, QWidget& window) { return widget->mapTo(&window, QPoint(0, 0)); }

void movePointer(const QPoint& global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool loaded(ServerScreen& screen)
{
    return screen.viewModel().hasLoaded() && !screen.viewModel().isLoading()
           && !screen.serverStateNotice()->isVisible();
}

// The Server screen of a running server, read, in the window at its opening size.
struct ShownServerScreen {
    ShownServerScreen()
    {
        rig.startAndWait();
        screen = openActiveSection<ServerScreen>(window, AppSection::server);
        if (screen)
            waitUntil([&] { return loaded(*screen); }, 20s);
        spin(500);
    }

    ServerTestRig rig;
    AppView window{rig.services};
    ServerScreen* screen = nullptr;
};

// Runs `test` on a freshly shown, read screen, light and then dark.
void inBothSchemes(const std::function<void(ShownServerScreen&, const SchemePass&)>& test)
{
    for (const Appearance::Scheme scheme : bothSchemes) {
        const SchemePass pass(scheme);
        ShownServerScreen shown;
        ASSERT_TRUE(shown.screen && loaded(*shown.screen));
        test(shown, pass);
    }
}

}

TEST(ServerScreenUnderThePointer, AStopBringsTheNoticeWithoutMovingWhatIsAboveIt)
{
    inBothSchemes([](ShownServerScreen& shown, const SchemePass& pass) {
        ServerScreen* screen = shown.screen;
        ASSERT_EQ(shown.window.scaffold()->scrollArea()->verticalScrollBar()->value(), 0);

        // The pointer rests on Listen Address, at the page's top, as the server stops.
        Popup* listen = screen->listenAddressChoice();
        const QPoint spot = listen->mapToGlobal(listen->rect().center());
        movePointer(spot);
        spin(200);
        QWidget* pointed = shown.window.childAt(shown.window.mapFromGlobal(spot));
        const QPoint listenBefore = onWindow(listen, shown.window);
        const QPoint endpointsBefore = onWindow(screen->endpointsList(), shown.window);
        runTask(shown.rig.services.lifecycle().stop());
        ASSERT_TRUE(waitUntil([&] { return shown.rig.server.state().kind == Kind::stopped; }, 30s));
        ASSERT_TRUE(waitUntil([&] { return screen->serverStateNotice()->isVisible(); }));
        spin(500);
        renderWindow(shown.window, QStringLiteral("server-stopped-under-pointer-%1").arg(pass.name));
        EXPECT_EQ(screen->serverStateNotice()->kind(), ServerStateNotice::Kind::notRunning);
        EXPECT_EQ(onWindow(listen, shown.window), listenBefore)
            << "Listen Address moved from y " << listenBefore.y() << " to " << onWindow(listen, shown.window).y();
        EXPECT_EQ(onWindow(screen->endpointsList(), shown.window), endpointsBefore);
        EXPECT_EQ(shown.window.childAt(shown.window.mapFromGlobal(spot)), pointed);

        // Started again, the sections come back in the notice's place: still nothing above it moves.
        shown.rig.startAndWait();
        ASSERT_TRUE(waitUntil([&] { return loaded(*screen); }, 20s));
        spin(500);
        EXPECT_EQ(onWindow(listen, shown.window), listenBefore);
        EXPECT_EQ(onWindow(screen->endpointsList(), shown.window), endpointsBefore);
    });
}

TEST(ServerScreenUnderThePointer, ACrashWhileEditingKeepsThePageWhereItWasScrolled)
{
    inBothSchemes([](ShownServerScreen& shown, const SchemePass& pass) {
        ServerScreen* screen = shown.screen;
        TextInput* context = nullptr;
        for (TextInput* input : screen->findChildren<TextInput*>()) {
            if (input->fieldKey() == ServerScreenVM::settingKey(&ServerScreenVM::Settings::samplingContextText))
                context = input;
        }
        ASSERT_NE(context, nullptr);

        // Scrolled down to Context Window, the user clicks into it and types a value, not applied.
        QScrollArea* area = shown.window.scaffold()->scrollArea();
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(context->mapTo(area->widget(), QPoint(0, 0)).y() - area->viewport()->height() / 2);
        spin(300);
        ASSERT_GT(bar->value(), 100);
        QLineEdit* field = context->field();
        const QPoint spot = field->mapToGlobal(field->rect().center());
        movePointer(spot);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("16384")});
        ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("16384"); }));
        spin(200);
        const int scrolled = bar->value();
        const QPoint fieldBefore = onWindow(field, shown.window);

        // The server is killed; the supervisor restarts it and the screen reads it anew.
        const qint32 crashed = shown.rig.server.state().pid;
        ASSERT_GT(crashed, 0);
        ASSERT_EQ(::kill(crashed, SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return shown.rig.server.state().kind != Kind::running; }, 20s));
        ASSERT_TRUE(waitUntil([&] {
            return shown.rig.server.state().kind == Kind::running && shown.rig.server.state().pid != crashed;
        }, 60s)) << shown.rig.server.state().name().toStdString();
        ASSERT_TRUE(waitUntil([&] { return loaded(*screen); }, 20s));
        spin(800);
        renderWindow(shown.window, QStringLiteral("server-crash-reloaded-%1").arg(pass.name));
        EXPECT_EQ(bar->value(), scrolled) << "the page scrolled by " << scrolled - bar->value();
        EXPECT_EQ(onWindow(field, shown.window), fieldBefore);
        EXPECT_EQ(shown.window.childAt(shown.window.mapFromGlobal(spot)), field) << "the pointer no longer on Context Window";
    });
}
