// The tray menu as a host that keeps its rows by id draws it (GNOME Shell's
// indicator extension), across the rebuild of the tray when the first-run
// window closes. The host and the tray share a private session bus (the
// session bus is chosen once per process: each test runs in its own).
#include "AppDelegateHarness.h"

#include "../Menubar/IdKeepingMenuHost.h"
#include "../Menubar/TrayBus.h"
#include "App/AppSeams.h"
#include "Menubar/MenubarStatusItem.h"
#include "Menubar/TrayItem.h"
#include "Server/PythonRuntime.h"

#include <gtest/gtest.h>

using namespace AppDelegateHarness;
using namespace std::chrono_literals;

namespace {

// The host opens the menu until what it draws is the menu's own layout (the
// figures may change between two readings); false when it never is.
testing::AssertionResult drawsTheMenuAsItIs(IdKeepingMenuHost& host)
{
    QStringList drawn, fresh;
    for (int opening = 0; opening < 20; ++opening) {
        const int applied = host.layoutsApplied();
        host.open();
        if (!waitUntil([&] { return host.layoutsApplied() > applied; }, 10s))
            return testing::AssertionFailure() << "the host read no layout";
        drawn = IdKeepingMenuHost::describe(host.drawn());
        fresh = IdKeepingMenuHost::describe(host.freshLayout().value_or(DBusMenuRow {}));
        if (drawn == fresh && !fresh.isEmpty())
            return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "drawn:\n"
                                       << drawn.join('\n').toStdString() << "\nlayout:\n"
                                       << fresh.join('\n').toStdString();
}

} // namespace

TEST(TrayMenuAfterWelcome, AHostThatKeepsRowsByIdDrawsTheRebuiltMenuAsItIs)
{
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    TempHome home;
    configure(home, false);
    useDevelopmentScript(home);
    RecordedSeams recorded;
    AppSeams seams = recorded.seams();
    std::vector<QPointer<MenubarStatusItem>> trays;
    seams.makeMenubar = [&recorded, &trays](const MenubarRequest& request) {
        recorded.menubars.push_back({request.server, request.lastError, request.callbacks});
        std::unique_ptr<QObject> made = AppSeams::standard().makeMenubar(request);
        trays.emplace_back(qobject_cast<MenubarStatusItem*>(made.get()));
        return made;
    };
    Launched launched(std::move(seams));
    AppDelegate& delegate = launched.delegate;
    ASSERT_TRUE(waitUntil([&] { return recorded.welcome != nullptr; }));

    // What the wizard does: a server of its own, bound and started; the tray appears.
    auto server = std::make_unique<ServerProcess>(PythonRuntime::resolve(), QStringLiteral("127.0.0.1"),
                                                  freeLoopbackPort(), home.file(QStringLiteral("base")));
    ServerProcess* started = server.get();
    delegate.services().bind(started);
    started->start();
    recorded.didFinish(std::move(server));
    ASSERT_EQ(trays.size(), 1u);
    ASSERT_TRUE(trays[0]);
    TrayItem* icon = trays[0]->tray().trayIcon();
    ASSERT_TRUE(waitUntil([&] { return icon->isRegistered(); }, 10s));
    const QString service = icon->serviceName().value_or(QString());
    IdKeepingMenuHost host(bus.address(), service);
    ASSERT_TRUE(drawsTheMenuAsItIs(host)) << "the first menu";
    ASSERT_TRUE(launched.serverRuns());
    ASSERT_TRUE(drawsTheMenuAsItIs(host)) << "the menu of the running server";

    emit recorded.welcome->willClose();
    ASSERT_TRUE(waitUntil([&] { return trays.size() == 2; }));
    EXPECT_EQ(icon->serviceName(), service) << "the icon stays on the panel";
    EXPECT_TRUE(drawsTheMenuAsItIs(host)) << "the menu after the welcome closed";

    recorded.menubars[1].callbacks.requestQuit();
}
