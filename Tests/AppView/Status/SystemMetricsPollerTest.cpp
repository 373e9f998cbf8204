// The Status screen's memory and thermal sampler over a fixture tree of the
// machine's files: the same figures as the tray's sampler, a reading without
// the memory in use, the thermal levels and change notifications.
#include "AppView/ViewModels/Status/SystemMetricsPoller.h"
#include "Menubar/SystemStatsSampler.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A temporary directory plays the filesystem root, so the poller and the sampler read these files
// instead of the real machine's. Declare it before the poller: the directory is deleted with this
// object, and the poller must go first.
struct Machine {
    Machine() { setMemory("MemTotal: 16384000 kB\nMemAvailable: 4096000 kB\nSUnreclaim: 102400 kB\n"); }
    void setMemory(const QByteArray& meminfo) { TestFiles::writeText(root.path() + "/proc/meminfo", meminfo); }
    void setZone(int milliCelsius, const QByteArray& tripType, int tripAt)
    {
        // The kernel gives zone temperatures and trip points in thousandths of a degree Celsius,
        // so 45000 is 45 °C. Calling this again overwrites the same zone.
        const QString zone = root.path() + "/sys/class/thermal/thermal_zone0/";
        TestFiles::writeText(zone + "temp", QByteArray::number(milliCelsius));
        TestFiles::writeText(zone + "trip_point_0_temp", QByteArray::number(tripAt));
        TestFiles::writeText(zone + "trip_point_0_type", tripType);
    }
    QTemporaryDir root;
};

}

TEST(SystemMetricsPoller, StartsEmptyAndSamplesTheFiguresTheTrayShows)
{
    Machine machine;
    SystemMetricsPoller poller(machine.root.path());
    // Construction alone reads nothing: both figures stay empty until the first tick, although the
    // files already exist.
    EXPECT_FALSE(poller.ramUsedBytes());
    EXPECT_FALSE(poller.ramTotalBytes());
    EXPECT_EQ(poller.thermalState(), ThermalSeverity::nominal);

    poller.tick();
    const SystemStatsSnapshot::Memory tray = SystemStatsSampler(machine.root.path()).readMemory();
    ASSERT_TRUE(poller.ramUsedBytes());
    EXPECT_EQ(*poller.ramUsedBytes(), tray.usedBytes());
    // Comparing with the tray alone would pass if both were wrong, so the figure is also worked
    // out here: 16384000 - 4096000 = 12288000 kB, times 1024 is 12582912000 bytes. SUnreclaim
    // takes no part in it.
    EXPECT_EQ(*poller.ramUsedBytes(), (16384000ull - 4096000ull) * 1024);
    EXPECT_EQ(poller.ramTotalBytes(), std::optional<quint64>(16384000ull * 1024));
}

TEST(SystemMetricsPoller, AReadingWithoutTheMemoryInUseKeepsTheLastOne)
{
    Machine machine;
    // Used memory is total minus available, so without MemAvailable only the total can be
    // published.
    machine.setMemory("MemTotal: 8192000 kB\n");
    SystemMetricsPoller poller(machine.root.path());
    poller.tick();
    EXPECT_FALSE(poller.ramUsedBytes());
    EXPECT_EQ(poller.ramTotalBytes(), std::optional<quint64>(8192000ull * 1024));

    machine.setMemory("MemTotal: 8192000 kB\nMemAvailable: 2048000 kB\n");
    poller.tick();
    const std::optional<quint64> seen = poller.ramUsedBytes();
    ASSERT_TRUE(seen);
    // The earlier 6144000 kB in use must survive this reading rather than fall back to empty.
    machine.setMemory("MemTotal: 8192000 kB\n");
    poller.tick();
    EXPECT_EQ(poller.ramUsedBytes(), seen);
}

TEST(SystemMetricsPoller, FollowsTheThermalZonesAndNotifiesOnlyOnChange)
{
    Machine machine;
    machine.setZone(45000, "critical", 100000);
    SystemMetricsPoller poller(machine.root.path());
    int changes = 0;
    QObject::connect(&poller, &SystemMetricsPoller::changed, [&] { ++changes; });
    poller.tick();
    // The files are unchanged, so this tick must stay silent. The single notification came from
    // the first tick filling in the memory figures, as the thermal level was nominal before and
    // after it.
    poller.tick();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(poller.thermalState(), ThermalSeverity::nominal);

    // Five degrees above the critical trip point. Memory stays the same, so the second
    // notification is due to the thermal level alone.
    machine.setZone(105000, "critical", 100000);
    poller.tick();
    EXPECT_EQ(poller.thermalState(), ThermalSeverity::critical);
    EXPECT_EQ(SystemMetricsPoller::label(poller.thermalState()), QStringLiteral("Critical"));
    EXPECT_EQ(changes, 2);
}

TEST(SystemMetricsPoller, NamesTheLevelsAndCapsRawValuesAtCritical)
{
    const std::pair<unsigned, const char*> table[] = {
        {0, "Nominal"}, {1, "Fair"}, {2, "Serious"}, {3, "Critical"}, {4, "Critical"}, {99, "Critical"}};
    for (const auto& [raw, label] : table)
        EXPECT_EQ(SystemMetricsPoller::label(SystemMetricsPoller::severity(raw)), QString::fromLatin1(label)) << raw;
}

TEST(SystemMetricsPoller, StartSamplesAtOnceAndRestartingKeepsOneLoop)
{
    Machine machine;
    SystemMetricsPoller poller(machine.root.path(), 30ms);
    int changes = 0;
    QObject::connect(&poller, &SystemMetricsPoller::changed, [&] { ++changes; });
    poller.start();
    EXPECT_TRUE(poller.ramUsedBytes());
    poller.start();
    EXPECT_TRUE(poller.isRunning());
    machine.setMemory("MemTotal: 16384000 kB\nMemAvailable: 1024000 kB\n");
    // One change comes from the sample taken inside start(), the other from a timed sample that
    // finds the rewritten file.
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }));
    poller.stop();
    EXPECT_FALSE(poller.isRunning());
    machine.setMemory("MemTotal: 16384000 kB\nMemAvailable: 2024000 kB\n");
    QEventLoop loop;
    // 120 ms spans four 30 ms intervals. A loop that outlived stop(), such as a second one left by
    // the repeated start(), would read the new figure and raise the count to 3.
    QTimer::singleShot(120, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(changes, 2);
}
