// What a tray item sends the host as its pictures change, in this process,
// with a tray host on a private session bus (its own executable: the session
// bus is chosen once per process).
#include "TrayBus.h"

#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/TrayItem.h"
#include "Shared/Preferences.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

SystemStatsSnapshot processorAt(double load)
{
    SystemStatsSnapshot snapshot;
    snapshot.eCoreUsage = snapshot.pCoreUsage = snapshot.cpuTotalUsage = load;
    return snapshot;
}

} // namespace

// A host reads the whole picture again on each NewIcon. An idle processor
// moves between the lowest bar levels, which all draw the same stub: the
// tooltip follows each percentage, the picture goes out only when it changes.
// The tooltip's read tells that everything sent before it has arrived.
TEST(TrayPictureTraffic, APictureThatLooksTheSameIsNotSentAgain)
{
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    TempHome home;
    Preferences::shared().setValue(QStringLiteral("menubar.showCPU"), true);
    SystemMenubarItemsController items;
    items.setLastSnapshot(processorAt(0.02));
    items.sync();
    ASSERT_TRUE(items.item());
    ASSERT_TRUE(waitUntil([&] { return items.item()->isRegistered(); }, 10s));

    struct Step {
        double load;
        bool pictureSent;
    };
    const QList<Step> steps = {{0.08, false}, {0.05, false}, {0.5, true}, {0.03, true}, {0.01, false}};
    for (const Step& step : steps) {
        const int pictures = bus.pictureReads();
        const int toolTips = bus.toolTipReads();
        items.setLastSnapshot(processorAt(step.load));
        items.sync();
        ASSERT_TRUE(waitUntil([&] { return bus.toolTipReads() > toolTips; }, 10s)) << step.load;
        EXPECT_EQ(bus.pictureReads() - pictures, step.pictureSent ? 1 : 0) << step.load;
    }
    Preferences::shared().remove(QStringLiteral("menubar.showCPU"));
}
