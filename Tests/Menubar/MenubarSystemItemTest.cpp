/*
 * Covers the tray's system figures from the preference switches down to the pixels.
 * SystemMenubarItemsController reads the switches and the last snapshot on each sync, creates or
 * drops its one tray item, and redraws only when a bar's height changes. A click opens a popover
 * holding a SystemStatsPanelStack, which later syncs update in place. The remaining tests build
 * the card stack directly to check its size, save pictures of it in both color schemes, and check
 * where the popover is placed on the screen.
 */
#include "Menubar/MenubarPopover.h"
#include "Menubar/SystemMenubarItemsController.h"
#include "Menubar/SystemStatsPanelStack.h"
#include "Menubar/TrayItem.h"
#include "Shared/Preferences.h"

#include "MenubarRender.h"
#include "MenubarTestDoubles.h"
#include "Support/TempHome.h"
#include "Theme/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shifting a 64-bit one keeps products such as 32 * kGiB, which is 2^35, out of 32-bit arithmetic.
constexpr quint64 kGiB = quint64(1) << 30;

class SystemItem : public ::testing::Test {
protected:
    void set(const char* key, bool on) { Preferences::shared().setValue(QLatin1String(key), on); }

    TempHome home;
    TraySwitchesOff switches;
    // Declared last, so it is built after the temporary home and the switches, and destroyed
    // before them.
    SystemMenubarItemsController items;
};

SystemStatsSnapshot busySnapshot()
{
    SystemStatsSnapshot s;
    s.hybridCores = true;
    s.eCoreUsage = 0.23;
    s.pCoreUsage = 0.71;
    s.cpuTotalUsage = 0.423;
    s.gpuUsage = 0.58;
    s.gpuMemoryInUseBytes = quint64(2.6 * kGiB);
    s.gpuMemoryTotalBytes = 8 * kGiB;
    s.memory = {32 * kGiB, 3 * kGiB, quint64(14.5 * kGiB), quint64(2.8 * kGiB), 0};
    // The free part is derived from the others, so the memory figures add up to the total: 3 +
    // 14.5 + 2.8 = 20.3 GiB used leaves 11.7 of 32, or 63% in use.
    s.memory.freeBytes = s.memory.totalBytes - s.memory.usedBytes();
    s.loadAverages = {2.41, 1.87, 1.52};
    s.uptimeSeconds = 3 * 86400 + 5 * 3600;
    s.thermalState = ThermalSeverity::fair;
    for (int i = 0; i < 60; ++i) {
        // The three curves stay within 0 to 1: 0.05 to 0.35 here, 0.3 to 0.9 for the next and 0.1
        // to 0.9 for the GPU.
        s.eHistory << 0.2 + 0.15 * std::sin(i / 5.0);
        s.pHistory << 0.6 + 0.3 * std::cos(i / 7.0);
        s.gpuHistory << 0.5 + 0.4 * std::sin(i / 4.0);
    }
    return s;
}

TEST_F(SystemItem, ExistsWhileAFigureIsOnAndRedrawsOnlyWhenABarMoves)
{
    items.sync();
    EXPECT_FALSE(items.item());
    set("menubar.showMemory", true);
    items.sync();
    ASSERT_TRUE(items.item());
    EXPECT_EQ(items.item()->identity().id, QStringLiteral("vorn.system.combined"));
    // Without a snapshot the memory total is zero, so there is no share to compute and a dash
    // stands in for it.
    EXPECT_EQ(items.item()->toolTip(), QStringLiteral("Vorn \u00b7 MEM \u2013"));  // no total yet
    EXPECT_EQ(items.drawCount(), 1);

    set("menubar.showCPU", true);
    set("menubar.showGPU", true);
    SystemStatsSnapshot snapshot = busySnapshot();
    // sync works from the stored snapshot, so it must be set before the call to show up in the
    // item.
    items.setLastSnapshot(snapshot);
    items.sync();
    EXPECT_EQ(items.item()->toolTip(), QStringLiteral("Vorn \u00b7 CPU 42% \u00b7 GPU 58% \u00b7 MEM 63%"));
    EXPECT_EQ(items.signature(), QStringLiteral("CPU:15|GPU:21|MEM:23"));
    items.sync();
    // 0.43 still gives a bar of 15, so the signature is unchanged and nothing is redrawn. The
    // tooltip is left alone as well and keeps saying 42%, not 43%.
    snapshot.cpuTotalUsage = 0.43;  // the same bar height
    items.setLastSnapshot(snapshot);
    items.sync();
    EXPECT_EQ(items.drawCount(), 2);
    EXPECT_EQ(items.item()->toolTip(), QStringLiteral("Vorn \u00b7 CPU 42% \u00b7 GPU 58% \u00b7 MEM 63%"));

    // Opened here to show that removing the last figure closes the popover along with the item it
    // belongs to.
    items.clicked();
    ASSERT_TRUE(items.popover()->isVisible());
    set("menubar.showCPU", false);
    set("menubar.showGPU", false);
    set("menubar.showMemory", false);
    items.sync();
    EXPECT_FALSE(items.item());
    EXPECT_FALSE(items.popover()->isVisible());
}

TEST_F(SystemItem, TooltipPercentagesAreClamped)
{
    using Segments = QList<MenubarMetricGlyph::Segment>;
    // A missing value stays a dash and is not clamped to 0%, which would read as a real
    // measurement.
    EXPECT_EQ(SystemMenubarItemsController::toolTip(Segments{{"CPU", 1.2}, {"GPU", std::nullopt}, {"MEM", -0.1}}),
              QStringLiteral("Vorn \u00b7 CPU 100% \u00b7 GPU \u2013 \u00b7 MEM 0%"));
}

TEST_F(SystemItem, AnOpenPopoverFollowsEachSampleAndASecondClickClosesIt)
{
    set("menubar.showCPU", true);
    int willShow = 0;
    items.setWillShowPopover([&] { ++willShow; });
    items.sync();
    items.clicked();
    // The callback fires on opening only; after the closing click below the count is still 1.
    EXPECT_EQ(willShow, 1);
    auto* stack = qobject_cast<SystemStatsPanelStack*>(items.popover()->content());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->kinds(), QList<SystemStatKind>({SystemStatKind::cpu}));
    items.setLastSnapshot(busySnapshot());
    items.sync();
    // The same pointer means the stack was kept, so an open popover is not rebuilt with every
    // sample.
    EXPECT_EQ(items.popover()->content(), stack);  // updated in place
    items.clicked();
    EXPECT_FALSE(items.popover()->isVisible());
    EXPECT_EQ(willShow, 1);
    EXPECT_FALSE(items.popover()->content());

    items.rebuild();
    ASSERT_TRUE(items.item());
    EXPECT_TRUE(items.item()->isVisible());
    // One draw for the dash, one for the first sample and one for the rebuild, which ignores the
    // unchanged signature.
    EXPECT_EQ(items.drawCount(), 3);  // drawn afresh though nothing changed
}

TEST(SystemStatsCards, StackOrderAndRules)
{
    const SystemStatsPanelStack none({}, {}, 1);
    EXPECT_EQ(none.sizeHint().height(), 0);
    const SystemStatsPanelStack memory({SystemStatKind::memory}, {}, 1);
    const SystemStatsPanelStack cpu({SystemStatKind::cpu}, {}, 1);
    const SystemStatsPanelStack both({SystemStatKind::memory, SystemStatKind::cpu}, {}, 1);
    // The gap of 9 is added only between cards, so one card has none and an empty stack has no
    // height.
    EXPECT_EQ(both.sizeHint().height(), memory.sizeHint().height() + 9 + cpu.sizeHint().height());
    EXPECT_EQ(both.sizeHint().width(), SystemStatsPanelStack::panelWidth);
}

// A processor without efficiency cores gets one load bar, not an E and a P bar.
TEST(SystemStatsCards, OneProcessorBarWithoutEfficiencyCores)
{
    SystemStatsSnapshot uniform = busySnapshot();
    uniform.hybridCores = false;
    const SystemStatsPanelStack hybrid({SystemStatKind::cpu}, busySnapshot(), 1);
    const SystemStatsPanelStack single({SystemStatKind::cpu}, uniform, 1);
    EXPECT_LT(single.sizeHint().height(), hybrid.sizeHint().height());
    for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        // Declared before the panel, so this scheme is in force while the panel is built and
        // painted, and ends only after the panel is gone.
        Appearance appearance(scheme, false);
        SystemStatsPanelStack shown({SystemStatKind::cpu}, uniform, 1);
        saveRender(shown, QStringLiteral("tray-system-cpu-uniform-") +
                              (scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

// Renders the cards with no data and with busy data, since both must lay out. saveRender also
// fails the test when a file cannot be written or the picture is 40 pixels high or less.
TEST(SystemStatsCards, Render)
{
    const QList<SystemStatKind> all = allSystemStatKinds();
    for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance appearance(scheme, false);
        const QString shade = scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SystemStatsPanelStack empty(all, {}, 1);
        saveRender(empty, QStringLiteral("tray-system-cards-empty-") + shade);
        SystemStatsPanelStack busy(all, busySnapshot(), 0.5);
        saveRender(busy, QStringLiteral("tray-system-cards-busy-") + shade);
        MenubarPopover popover;
        // The popover takes ownership of the stack through the unique pointer; the rectangle
        // stands for a 22 pixel tray icon at the top edge.
        popover.present(std::make_unique<SystemStatsPanelStack>(QList<SystemStatKind>{SystemStatKind::gpu},
                                                                 busySnapshot(), 1),
                        QRect(600, 0, 22, 22));
        saveRender(popover, QStringLiteral("tray-system-popover-gpu-") + shade);
        popover.hide();
    }
}

TEST(MenubarPopover, PlacedUnderItsIconInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(270, 400);
    const QPoint pointer(1000, 500);
    // QRect::center() of the icon is x = 911, because its last pixel is 923, and 911 - 135 = 776.
    // Vertically, the icon's 24 pixels plus a gap of 4 give 28.
    EXPECT_EQ(MenubarPopover::placement(size, QRect(900, 0, 24, 24), pointer, screen), QPoint(776, 28));
    // At the right edge, pulled in; on a bottom panel, above the icon.
    EXPECT_EQ(MenubarPopover::placement(size, QRect(1900, 0, 20, 24), pointer, screen), QPoint(1650, 28));
    // Below the icon there is no room for 400 pixels, so the popover goes above it: 1056 - 4 - 400
    // = 652. In the case before, the right edge limits x to 1920 - 270 = 1650.
    EXPECT_EQ(MenubarPopover::placement(size, QRect(900, 1056, 24, 24), pointer, screen), QPoint(776, 652));
    // No geometry from the host: at the pointer.
    EXPECT_EQ(MenubarPopover::placement(size, QRect(), pointer, screen), QPoint(865, 505));
}

} // namespace
