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

// A host reads the whole item again on each NewIcon and NewToolTip. An idle
// processor moves between the lowest bar levels, which all draw the same
// stub: the picture goes out only when it changes, and the tooltip (whose
// whole percentages change more often than the bars) only with it; a host
// reads the tooltip anyway when it shows it.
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
    // Steps that send nothing are counted at the next step that sends a picture.
    const QList<Step> steps = {{0.08, false}, {0.05, false}, {0.5, true}, {0.03, true}, {0.01, false}, {0.6, true}};
    int pictures = bus.pictureReads();
    int toolTips = bus.toolTipReads();
    for (const Step& step : steps) {
        items.setLastSnapshot(processorAt(step.load));
        items.sync();
        if (!step.pictureSent)
            continue;
        ASSERT_TRUE(waitUntil([&] { return bus.toolTipReads() > toolTips && bus.pictureReads() > pictures; }, 10s))
            << step.load;
        waitUntil([] { return false; }, 300ms);  // anything more that was sent arrives meanwhile
        EXPECT_EQ(bus.pictureReads() - pictures, 1) << step.load;
        EXPECT_EQ(bus.toolTipReads() - toolTips, 1) << step.load;
        pictures = bus.pictureReads();
        toolTips = bus.toolTipReads();
    }
    Preferences::shared().remove(QStringLiteral("menubar.showCPU"));
}
