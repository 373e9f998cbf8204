// The shared StatusNotifier watch of this process, on private session buses.
#include "TrayBus.h"

#include "Menubar/StatusNotifierWatch.h"
#include "Support/PrivateSessionBus.h"
#include "Support/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The watch follows the session bus the process names when it is asked for.
// A slot of its own announcement may be what asks (an item following the
// host asks for the shared watch): the announcement still ends soundly, and
// from then on the watch hears the new bus alone.
TEST(StatusNotifierWatchFollowing, MovesToAnotherBusFromWithinItsOwnSignal)
{
    TrayBus first;
    ASSERT_TRUE(first.ready());
    PrivateSessionBus second(PrivateSessionBus::Use::apart);
    ASSERT_TRUE(second.ready()) << second.diagnostics().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", first.address().toUtf8());
    StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    ASSERT_TRUE(waitUntil([&] { return watch.hostKnown() && watch.hasHost(); }, 10s));
    bool moved = false;
    int appeared = 0;
    QObject context;
    QObject::connect(&watch, &StatusNotifierWatch::watcherVanished, &context, [&] {
        qputenv("DBUS_SESSION_BUS_ADDRESS", second.address().toUtf8());
        StatusNotifierWatch::shared();
        moved = true;
    });
    QObject::connect(&watch, &StatusNotifierWatch::watcherAppeared, &context, [&] { ++appeared; });
    first.stopWatcher();
    ASSERT_TRUE(waitUntil([&] { return moved; }, 10s)) << "the first bus's watcher never went";
    // The second bus has no watcher: nothing waits for a host there.
    EXPECT_FALSE(watch.hasWatcher());
    EXPECT_TRUE(watch.hostKnown());
    // The first bus is not heard any more.
    ASSERT_TRUE(first.startWatcher());
    EXPECT_FALSE(waitUntil([&] { return appeared > 0 || watch.hasWatcher(); }, 2s));
}
