/*
 * Plants small proc and sys trees under a temporary root, lets SystemStatsSampler read them into a
 * SystemStatsSnapshot, and checks the figures and the texts made from them. Processor load is the
 * difference between two readings, so those tests keep one sampler and rewrite proc/stat between
 * calls of sample(); memory, heat and graphics come from a single reading, so a temporary sampler
 * will do. StatsFormat and SystemStatsRows are checked on snapshots filled by hand. Two tests use
 * neither planted nor hand-made figures: one samples the real machine, the other opens menus on a
 * MenubarController.
 */
#include "Menubar/MenubarController.h"
#include "Menubar/StatsFormat.h"
#include "Menubar/SystemStatsRows.h"
#include "Menubar/SystemStatsSampler.h"

#include "MenubarTestDoubles.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"
#include "Shared/Preferences.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using Ticks = SystemStatsSampler::CPUTicks;
// The cast keeps products with it in 64 bits: 16 * kGiB is 2^34 and would not fit an int.
constexpr quint64 kGiB = quint64(1) << 30;

// A machine's files under a temporary root.
class Machine {
public:
    // The path is relative to the root. Writing proc/stat again is how a test moves the counters
    // on between two samples of one sampler.
    void write(const char* path, const QByteArray& text) { TestFiles::writeText(m_root.filePath(path), text); }
    QString root() const { return m_root.path(); }

private:
    // Deletes the tree when the Machine goes, so a sampler that still has to read needs its
    // Machine alive.
    QTemporaryDir m_root;
};

// One /proc/stat line per processor: busy time in user, idle in idle.
QByteArray procStat(const QList<std::pair<int, std::pair<quint64, quint64>>>& cpus)
{
    // The summary line is the same in each reading built here, so a load worked out from it would
    // never advance: the loads have to come from the lines of the single processors.
    QByteArray text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    // The pair is busy and idle, not busy and total as in Ticks: {100, 100} is 100 busy ticks out
    // of 200.
    for (const auto& [cpu, ticks] : cpus)
        text += QByteArray("cpu") + QByteArray::number(cpu) + ' ' + QByteArray::number(ticks.first) + " 0 0 " +
                QByteArray::number(ticks.second) + " 0 0 0 0 0 0\n";
    return text;
}

// A load is the busy ticks gained divided by all ticks gained. In "even split" processor 0 goes
// from 100 of 200 to 150 of 300, which is 50 of 100, and processor 2 gains 30 of 60: both 0.5.
TEST(SystemStatsSampler, ClusterLoadsFromTwoReadings)
{
    const QList<bool> firstTwoEfficient = {true, true, false, false};
    const QList<bool> lastTwoEfficient = {false, false, true, true};  // not "the first N"
    // Processor number, busy ticks, total ticks; both counts are running sums, not rates.
    const QList<Ticks> before = {{0, 100, 200}, {1, 100, 200}, {2, 100, 200}, {3, 100, 200}};
    struct Case {
        const char* name;
        // In the "both skipped" case processor 0 falls from 100 busy to 90 and processor 1 stays
        // at a total of 200. Neither gives a usable difference, so only 2 and 3 count, each with
        // 50 of 100.
        QList<Ticks> after;
        // True marks an efficiency core. With an empty mask every processor counts as a
        // performance core and e is 0: one busy processor of four gives 100 of 400, so p is 0.25.
        QList<bool> mask;
        // Empty means that no load can be given, which is not a load of 0. The offline case still
        // has four entries, but 4 stands where 3 was, so comparing the counts alone would not
        // notice it.
        std::optional<std::array<double, 3>> expected;  // e, p, total
    } cases[] = {
        {"even split", {{0, 150, 300}, {1, 150, 300}, {2, 130, 260}, {3, 130, 260}}, firstTwoEfficient,
         std::array{0.5, 0.5, 0.5}},
        {"efficiency cores by mask", {{0, 200, 300}, {1, 200, 300}, {2, 100, 300}, {3, 100, 300}}, lastTwoEfficient,
         std::array{0.0, 1.0, 0.5}},
        {"no efficiency cores", {{0, 200, 300}, {1, 100, 300}, {2, 100, 300}, {3, 100, 300}}, {},
         std::array{0.0, 0.25, 0.25}},
        {"busy went backwards, total stood still: both skipped",
         {{0, 90, 300}, {1, 150, 200}, {2, 150, 300}, {3, 150, 300}}, {}, std::array{0.0, 0.5, 0.5}},
        {"nothing advanced", before, firstTwoEfficient, std::nullopt},
        {"processor count changed", {{0, 150, 300}, {1, 150, 300}, {2, 150, 300}}, {}, std::nullopt},
        {"a processor went offline in between", {{0, 150, 300}, {1, 150, 300}, {2, 150, 300}, {4, 150, 300}}, {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto usage = SystemStatsSampler::clusterUsage(before, c.after, c.mask);
        // Stops the test on a mismatch, because the lines below dereference c.expected.
        ASSERT_EQ(usage.has_value(), c.expected.has_value());
        if (!usage)
            continue;
        EXPECT_DOUBLE_EQ(usage->e, (*c.expected)[0]);
        EXPECT_DOUBLE_EQ(usage->p, (*c.expected)[1]);
        EXPECT_DOUBLE_EQ(usage->total, (*c.expected)[2]);
    }
    EXPECT_FALSE(SystemStatsSampler::clusterUsage({}, {}, {}));
}

// The cores are split by the two cpu lists: 0-1 are performance cores and 2-3, from cpu_atom,
// efficiency cores. The loads then need two samples of the same sampler.
TEST(SystemStatsSampler, ReadsProcStatOfAHybridMachineBetweenSamples)
{
    Machine machine;
    machine.write("sys/devices/cpu_core/cpus", "0-1\n");
    machine.write("sys/devices/cpu_atom/cpus", "2-3\n");
    machine.write("proc/stat", procStat({{0, {100, 100}}, {1, {100, 100}}, {2, {100, 100}}, {3, {100, 100}}}));
    SystemStatsSampler sampler(machine.root());
    // The mask comes from the cpu lists, so it is known without any sample.
    EXPECT_EQ(sampler.eCoreMask(), QList<bool>({false, false, true, true}));

    // The first reading has nothing to be compared with. Its loads stay empty and nothing enters
    // the history, where a 0 would look like an idle machine.
    const SystemStatsSnapshot first = sampler.sample();
    EXPECT_TRUE(first.hybridCores);
    EXPECT_FALSE(first.eCoreUsage);
    EXPECT_FALSE(first.cpuTotalUsage);
    EXPECT_TRUE(first.eHistory.isEmpty());

    // P-cores: 100 busy of 100; E-cores: 25 busy of 100 (iowait, irq and steal are counted too).
    machine.write("proc/stat", "cpu0 200 0 0 100 0 0 0 0\ncpu1 150 0 25 100 0 25 0 0\n"
                               "cpu2 100 0 0 160 15 0 0 25\ncpu3 100 0 0 160 15 0 25 0\n");
    // cpu1 goes from 100 busy to 150 + 25 + 25 = 200 while idle stays at 100, so all it gained is
    // busy. cpu2 has 100 + 25 steal = 125 busy and 160 + 15 = 175 not busy: 25 of 100, with iowait
    // in the total but not in the busy part.
    const SystemStatsSnapshot second = sampler.sample();
    ASSERT_TRUE(second.eCoreUsage && second.pCoreUsage && second.cpuTotalUsage);
    EXPECT_DOUBLE_EQ(*second.eCoreUsage, 0.25);
    EXPECT_DOUBLE_EQ(*second.pCoreUsage, 1.0);
    // All four together: 100 + 100 + 25 + 25 busy ticks of 400.
    EXPECT_DOUBLE_EQ(*second.cpuTotalUsage, 0.625);
    EXPECT_EQ(second.eHistory, QList<double>({0.25}));
    EXPECT_EQ(second.pHistory, QList<double>({1.0}));

    // A reading that cannot be parsed keeps the previous counters.
    machine.write("proc/stat", "garbage\n");
    EXPECT_FALSE(sampler.sample().cpuTotalUsage);
    machine.write("proc/stat", "cpu0 300 0 0 100 0 0 0 0\ncpu1 150 0 25 200 0 25 0 0\n"
                               "cpu2 100 0 0 160 15 0 0 25\ncpu3 100 0 0 160 15 0 25 0\n");
    // Measured against the second reading: cpu0 gained 100 of 100 and cpu1 0 of 100, together 100
    // of 200. Had the garbage replaced the counters, there would be no load here and the -1 would
    // show.
    EXPECT_DOUBLE_EQ(sampler.sample().pCoreUsage.value_or(-1), 0.5);
}

// Without cpu_core and cpu_atom lists the capacities decide. The two kinds alternate here, so the
// mask has to follow the processor numbers and cannot just mark a block at one end.
TEST(SystemStatsSampler, EfficiencyCoresOfABigLittleMachineAreTheLowestCapacity)
{
    Machine machine;
    for (const auto& [cpu, capacity] : {std::pair{"cpu0", "1024"}, {"cpu1", "446"}, {"cpu2", "1024"}, {"cpu3", "446"}})
        machine.write(QByteArray("sys/devices/system/cpu/") + cpu + "/cpu_capacity", capacity);
    EXPECT_EQ(SystemStatsSampler(machine.root()).eCoreMask(), QList<bool>({false, true, false, true}));

    // With equal capacities the lowest is also the highest, and marking it would turn every core
    // into an efficiency core. The mask stays empty instead and the machine does not count as
    // hybrid.
    Machine uniform;
    uniform.write("sys/devices/system/cpu/cpu0/cpu_capacity", "1024");
    uniform.write("sys/devices/system/cpu/cpu1/cpu_capacity", "1024");
    EXPECT_TRUE(SystemStatsSampler(uniform.root()).eCoreMask().isEmpty());
    EXPECT_EQ(SystemStatsSampler(uniform.root()).eCoreCount(), 0);
    EXPECT_FALSE(SystemStatsSampler(uniform.root()).sample().hybridCores);
    EXPECT_TRUE(SystemStatsSampler(machine.root()).sample().hybridCores);
}

// In the "breakdown" case wired is 512 + 256 + 128 + 128 MiB = 1 GiB, compressed is the 512 MiB of
// Zswap and free the 8 GiB available. Active is what remains of the 8 GiB in use: 8 - 1 - 0.5 =
// 6.5 GiB.
TEST(SystemStatsSampler, MemoryBreakdownFromMeminfo)
{
    struct Case {
        const char* name;
        QByteArray meminfo;
        // The second column of mm_stat is the size of the compressed data, here 512 MiB; the third
        // is the memory the device takes up, 1 GiB. The larger figure is expected, and active
        // shrinks by it: 4 - 1 = 3 GiB.
        QByteArray zram;
        // Total, wired, active, compressed, free. With 2 GiB pinned and 1 GiB in use, active would
        // come out below zero, which wraps to a huge number in unsigned arithmetic, so it is held
        // at 0.
        SystemStatsSnapshot::Memory expected;
    } cases[] = {
        {"breakdown", "MemTotal: 16777216 kB\nMemAvailable: 8388608 kB\nSUnreclaim: 524288 kB\nKernelStack: 262144 kB\n"
                      "PageTables: 131072 kB\nUnevictable: 131072 kB\nZswap: 524288 kB\n",
         {}, {16 * kGiB, kGiB, 6 * kGiB + kGiB / 2, kGiB / 2, 8 * kGiB}},
        {"zram counts as compressed", "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n",
         "1000000 536870912 1073741824 0 1073741824 0 0 0\n", {8 * kGiB, 0, 3 * kGiB, kGiB, 4 * kGiB}},
        {"pinned memory beyond what is in use: free clamped at 0",
         "MemTotal: 1048576 kB\nMemAvailable: 0 kB\nSUnreclaim: 2097152 kB\n", {}, {kGiB, 2 * kGiB, 0, 0, 0}},
        {"no available figure: the total alone", "MemTotal: 1048576 kB\n", {}, {kGiB, 0, 0, 0, 0}},
        {"unreadable", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.write("proc/meminfo", c.meminfo);
        // An empty text stands for a machine without zram: not even the device's folder is
        // planted.
        if (!c.zram.isEmpty())
            machine.write("sys/block/zram0/mm_stat", c.zram);
        const SystemStatsSnapshot::Memory memory = SystemStatsSampler(machine.root()).sample().memory;
        EXPECT_EQ(memory, c.expected);
        if (memory.freeBytes > 0) {  // the remainder, whenever there is one
            // For "breakdown" this is 8 + 8 = 16 GiB. It cannot be asked where free is 0: the
            // pinned case has 2 GiB wired in a machine of 1 GiB.
            EXPECT_EQ(memory.usedBytes() + memory.freeBytes, memory.totalBytes);
        }
    }
}

// Each kind of device is found by its folder's name: a neighbour of another
// kind is never read, whatever files it holds.
TEST(SystemStatsSampler, DevicesFoundByTheirFolderNames)
{
    const QByteArray oneGiBCompressed = "1000000 536870912 1073741824 0 1073741824 0 0 0\n";
    struct Case {
        const char* name;
        // The numbers 12, 3 and 2 in the paths make sure that devices and sensors are searched
        // for, not just tried at 0 or 1. Temperatures are in thousandths of a degree, so 106000 is
        // one degree past the critical 105000.
        QList<std::pair<QByteArray, QByteArray>> files;  // path, content
        quint64 compressed;
        ThermalSeverity thermal;
    } cases[] = {
        {"a zram device of any number", {{"sys/block/zram12/mm_stat", oneGiBCompressed}}, kGiB,
         ThermalSeverity::nominal},
        {"a disk is no zram device", {{"sys/block/sda/mm_stat", oneGiBCompressed}}, 0, ThermalSeverity::nominal},
        {"a name that only ends like one", {{"sys/block/notzram0/mm_stat", oneGiBCompressed}}, 0,
         ThermalSeverity::nominal},
        {"a monitor's hot sensor",
         {{"sys/class/hwmon/hwmon3/temp2_input", "106000"}, {"sys/class/hwmon/hwmon3/temp2_crit", "105000"}}, 0,
         ThermalSeverity::critical},
        {"a folder beside the monitors is none",
         {{"sys/class/hwmon/coretemp/temp2_input", "106000"}, {"sys/class/hwmon/coretemp/temp2_crit", "105000"}}, 0,
         ThermalSeverity::nominal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        // Memory is readable in each case, so a compressed figure of 0 is due to the folder's name
        // and not to a missing meminfo.
        machine.write("proc/meminfo", "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n");
        for (const auto& [path, content] : c.files)
            machine.write(path.constData(), content);
        const SystemStatsSnapshot snapshot = SystemStatsSampler(machine.root()).sample();
        EXPECT_EQ(snapshot.memory.compressedBytes, c.compressed);
        EXPECT_EQ(snapshot.thermalState, c.thermal);
    }
}

// The type of the trip reached sets the level: passive gives fair, hot serious, critical critical,
// and active, which only steps a fan, gives nothing. Reaching the trip is enough: 105000 against
// 105000 is already critical.
TEST(SystemStatsSampler, ThermalLevelFromZonesAgainstTheirTrips)
{
    struct Zone {
        const char* temp;
        QList<std::pair<const char*, const char*>> trips;  // temperature, type
    };
    struct Case {
        const char* name;
        // With several zones the worst level wins. Zone 0 at 40000 is below its trip, zone 1 at
        // 96000 is past both 90000 and 95000, so the result is serious.
        QList<Zone> zones;
        // A monitor has no trip types: its max stands for serious and its crit for critical, so
        // 91000 against a max of 90000 and a crit of 105000 is serious.
        QByteArray hwmon;  // "input crit max", or empty
        ThermalSeverity expected;
    } cases[] = {
        {"nothing readable", {}, {}, ThermalSeverity::nominal},
        {"below every trip", {{"45000", {{"85000", "passive"}, {"100000", "critical"}}}}, {}, ThermalSeverity::nominal},
        {"past a passive trip", {{"86000", {{"85000", "passive"}, {"100000", "critical"}}}}, {}, ThermalSeverity::fair},
        {"fan steps are no trouble", {{"70000", {{"50000", "active"}, {"60000", "active"}}}}, {},
         ThermalSeverity::nominal},
        {"the hottest zone counts",
         {{"40000", {{"85000", "passive"}}}, {"96000", {{"90000", "passive"}, {"95000", "hot"}}}}, {},
         ThermalSeverity::serious},
        {"at the critical trip", {{"105000", {{"105000", "critical"}}}}, {}, ThermalSeverity::critical},
        {"hwmon past its maximum", {}, "91000 105000 90000", ThermalSeverity::serious},
        {"hwmon at its critical", {}, "105000 105000 90000", ThermalSeverity::critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        for (qsizetype z = 0; z < c.zones.size(); ++z) {
            const QByteArray zone = "sys/class/thermal/thermal_zone" + QByteArray::number(z) + '/';
            machine.write(zone + "temp", c.zones[z].temp);
            for (qsizetype t = 0; t < c.zones[z].trips.size(); ++t) {
                const QByteArray trip = zone + "trip_point_" + QByteArray::number(t);
                machine.write(trip + "_temp", c.zones[z].trips[t].first);
                // The newline is there as in the kernel's own files, so the type has to be trimmed
                // before it is compared.
                machine.write(trip + "_type", QByteArray(c.zones[z].trips[t].second) + '\n');
            }
        }
        if (!c.hwmon.isEmpty()) {
            // Needs all three values in this order, since they are taken by index.
            const QList<QByteArray> values = c.hwmon.split(' ');
            machine.write("sys/class/hwmon/hwmon0/temp1_input", values[0]);
            machine.write("sys/class/hwmon/hwmon0/temp1_crit", values[1]);
            machine.write("sys/class/hwmon/hwmon0/temp1_max", values[2]);
        }
        EXPECT_EQ(SystemStatsSampler(machine.root()).sample().thermalState, c.expected);
    }
}

// Each file may be missing on its own and then leaves only its own figure empty.
TEST(SystemStatsSampler, GraphicsFromAmdgpuFiles)
{
    struct Case {
        const char* name;
        QByteArray busy, used, total;
        // Compared exactly below, not within a tolerance: 37 / 100.0 gives the same double as the
        // literal 0.37, while another way of scaling may differ in the last bit.
        std::optional<double> usage;
        std::optional<quint64> memory;
        std::optional<quint64> memoryTotal;
    } cases[] = {
        {"all three", "37", "2147483648", "8589934592", 0.37, 2 * kGiB, 8 * kGiB},
        {"over 100 clamps", "150", {}, {}, 1.0, std::nullopt, std::nullopt},
        {"memory only", {}, "1073741824", {}, std::nullopt, kGiB, std::nullopt},
        {"no card", {}, {}, {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        // A connector's folder also starts with card0. It is planted in each case, even in "no
        // card", and must not be taken for a card.
        machine.write("sys/class/drm/card0-DP-1/status", "connected");
        const auto put = [&](const char* file, const QByteArray& value) {
            if (!value.isEmpty())
                machine.write(QByteArray("sys/class/drm/card0/device/") + file, value + '\n');
        };
        put("gpu_busy_percent", c.busy);
        put("mem_info_vram_used", c.used);
        put("mem_info_vram_total", c.total);
        SystemStatsSampler sampler(machine.root());
        const SystemStatsSnapshot snapshot = sampler.sample();
        EXPECT_EQ(snapshot.gpuUsage, c.usage);
        EXPECT_EQ(snapshot.gpuMemoryInUseBytes, c.memory);
        EXPECT_EQ(snapshot.gpuMemoryTotalBytes, c.memoryTotal);
        // A reading without a usage adds nothing to the history, rather than a 0.
        EXPECT_EQ(snapshot.gpuHistory.size(), c.usage ? 1 : 0);
    }
}

TEST(SystemStatsSampler, HistoriesKeepTheLastSixtyReadings)
{
    Machine machine;
    SystemStatsSampler sampler(machine.root());
    SystemStatsSnapshot snapshot;
    // Makes 62 readings. The total runs 2, 5, 8 and so on, so each step gains 1 busy tick of 3.
    // The first reading yields no load, which leaves 61 loads and 62 graphics values, and both
    // lists are cut to 60.
    for (int i = 0; i <= 61; ++i) {
        machine.write("proc/stat", procStat({{0, {quint64(i), quint64(2 * i + 2)}}}));
        machine.write("sys/class/drm/card1/device/gpu_busy_percent", QByteArray::number(i));
        snapshot = sampler.sample();
    }
    // Without efficiency cores the load goes into the performance history.
    EXPECT_EQ(snapshot.pHistory.size(), 60);
    EXPECT_EQ(snapshot.gpuHistory.size(), 60);
    EXPECT_DOUBLE_EQ(snapshot.gpuHistory.first(), 0.02);  // 0 and 1 dropped
    EXPECT_DOUBLE_EQ(snapshot.gpuHistory.last(), 0.61);
}

TEST(SystemStatsSampler, TheRealMachineGivesPlausibleNumbersAndLoadRisesUnderWork)
{
    SystemStatsSampler sampler;
    // Only sets the counters that the later samples are compared with.
    sampler.sample();
    std::atomic<bool> stop = false;
    std::thread busy([&] {
        // Volatile keeps the compiler from dropping the arithmetic, as its result is never used.
        volatile double sink = 0;
        while (!stop)
            sink = sink + std::sqrt(sink + 1);
    });
    // Wait for enough ticks to pass (the kernel counts in hundredths of a second).
    SystemStatsSnapshot loaded;
    // Samples on every tenth round, about 200 ms apart, and ends with the first load, after 4
    // seconds of sleep at most.
    for (int i = 0; i < 200 && !loaded.cpuTotalUsage; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i % 10 == 9)
            loaded = sampler.sample();
    }
    // The thread has to be joined before the ASSERT below: a failed ASSERT returns from the test,
    // and destroying a thread that is still joinable ends the whole program.
    stop = true;
    busy.join();
    ASSERT_TRUE(loaded.cpuTotalUsage);
    EXPECT_GT(*loaded.cpuTotalUsage, 0.0);
    EXPECT_LE(*loaded.cpuTotalUsage, 1.0);
    // One core of many busy: at least a little of the whole.
    EXPECT_GT(*loaded.cpuTotalUsage * std::thread::hardware_concurrency(), 0.5);
    EXPECT_GT(loaded.memory.totalBytes, 256 * 1024 * 1024ull);
    EXPECT_LE(loaded.memory.usedBytes() + loaded.memory.freeBytes, loaded.memory.totalBytes);
    EXPECT_EQ(loaded.loadAverages.size(), 3);
    EXPECT_GT(loaded.uptimeSeconds, 0);
}

// Rounds down and shows the two largest units: 90061 is 86400 + 3600 + 61, so "1d 1h" with the
// minute dropped. A zero minute stays beside hours, and a negative time counts as 0.
TEST(SystemStatsFormat, Uptime)
{
    const std::pair<double, const char*> cases[] = {{59, "0m"}, {3599, "59m"}, {3600, "1h 0m"}, {86399, "23h 59m"},
                                                    {90061, "1d 1h"}, {-5, "0m"}, {90061.9, "1d 1h"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SystemStatsSampler::formatUptime(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(SystemStatsFormat, LoadAveragesAndBytes)
{
    EXPECT_EQ(SystemStatsSampler::formatLoadAverages({}), QStringLiteral("\u2013"));
    EXPECT_EQ(SystemStatsSampler::formatLoadAverages({1.5, 2.25, 3}), QStringLiteral("1.50 \u00b7 2.25 \u00b7 3.00"));
    // Gigabytes are 2^30 bytes here as on every other size figure of the cards.
    const std::pair<quint64, const char*> bytes[] = {{0, "0 MB"},
                                                     {kGiB - 1, "1024 MB"},
                                                     {kGiB, "1.00 GB"},
                                                     {2600000000ull, "2.42 GB"},
                                                     {quint64(2.6 * kGiB), "2.60 GB"},
                                                     {512 * 1024 * 1024ull, "512 MB"}};
    // The unit is chosen from the exact count, before rounding: kGiB - 1 is still below a gigabyte
    // and rounds to "1024 MB". 2600000000 / 2^30 is 2.42.
    for (const auto& [count, text] : bytes)
        EXPECT_EQ(SystemStatsSampler::formatBytes(count), QString::fromUtf8(text)) << count;
}

TEST(SystemStatsFormat, PercentAndWindow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity gives a dash and not "100%", so the test for a finite number has to come before the
    // clamp to 0 and 1. Halves round up: 0.125 is 12.5 and becomes 13%.
    const std::pair<std::optional<double>, const char*> percents[] = {
        {std::nullopt, "\u2013"}, {nan, "\u2013"}, {inf, "\u2013"}, {0.0, "0%"}, {0.125, "13%"},
        {0.994, "99%"}, {0.996, "100%"}, {1.7, "100%"}, {-0.2, "0%"}};
    for (const auto& [value, text] : percents)
        EXPECT_EQ(StatsFormat::percent(value), QString::fromUtf8(text)) << value.value_or(-99);

    // Count times interval, in seconds even beyond a minute: 60 * 3 is "180s". Fewer than two
    // readings, or an interval that is not above zero, span no time and give an empty text.
    const std::tuple<qsizetype, double, const char*> windows[] = {{60, 1, "60s"}, {60, 0.5, "30s"}, {45, 2, "90s"},
                                                                  {60, 3, "180s"}, {1, 1, ""}, {0, 2, ""},
                                                                  {10, 0, ""}, {10, -1, ""}, {10, nan, ""}};
    for (const auto& [count, interval, text] : windows)
        EXPECT_EQ(StatsFormat::window(count, interval), QString::fromUtf8(text)) << count << " " << interval;
}

TEST(SystemStatsFormat, CardTextsInGigabytesOfTwoToTheThirty)
{
    // Used is 2 + 5 + 1 = 8 GiB, half of the 16. An empty Memory has a total of 0, so the share
    // must not be found by a plain division.
    SystemStatsSnapshot::Memory memory{16 * kGiB, 2 * kGiB, 5 * kGiB, kGiB, 8 * kGiB};
    EXPECT_EQ(StatsFormat::memorySummary(memory), QStringLiteral("8.0 / 16 GB"));
    EXPECT_EQ(StatsFormat::memoryPercent(memory), QStringLiteral("50%"));
    EXPECT_EQ(StatsFormat::memoryPercent({}), QStringLiteral("0%"));
    EXPECT_EQ(StatsFormat::memorySummary({}), QStringLiteral("0.0 / 0 GB"));
    EXPECT_EQ(StatsFormat::gigabytes(quint64(12.34 * kGiB)), QStringLiteral("12.3 GB"));
    EXPECT_EQ(StatsFormat::gpuMemory(std::nullopt), QStringLiteral("\u2013"));
    EXPECT_EQ(StatsFormat::gpuMemory(quint64(2.6 * kGiB)), QStringLiteral("2.60 GB in use"));
}

TEST(SystemStatsSnapshot, GraphicsMemoryShareOfTheMemoryItComesFrom)
{
    SystemStatsSnapshot snapshot;
    snapshot.memory.totalBytes = 32 * kGiB;
    EXPECT_EQ(snapshot.gpuMemoryFraction(), 0);
    snapshot.gpuMemoryInUseBytes = 4 * kGiB;
    // 4 of the system's 32 GiB.
    EXPECT_DOUBLE_EQ(snapshot.gpuMemoryFraction(), 0.125);  // shared memory: of the system's
    snapshot.gpuMemoryTotalBytes = 8 * kGiB;
    EXPECT_DOUBLE_EQ(snapshot.gpuMemoryFraction(), 0.5);    // a discrete card: of its own
    // 80 of 8 GiB would be 10, so the share is capped at 1.
    snapshot.gpuMemoryInUseBytes = 80 * kGiB;
    EXPECT_DOUBLE_EQ(snapshot.gpuMemoryFraction(), 1.0);
    EXPECT_FALSE(SystemStatsSnapshot().memoryFraction());
}

// Takes only the top level's action rows that cannot be clicked, which are the figures. The row
// that opens the cards is therefore looked up by its id instead.
QStringList texts(const QList<MenuEntry>& rows)
{
    QStringList out;
    for (const MenuEntry& row : rows)
        if (row.kind == MenuEntry::Kind::action && !row.enabled)
            out << row.text;
    return out;
}

// Missing figures show a long dash. The load row is also filled up with figure spaces (U+2007, as
// wide as a digit) and punctuation spaces (U+2008, as wide as a dot), so it takes the room of
// three numbers before any are known.
TEST(SystemStatsRows, TheCardsValuesAsTextRows)
{
    // Before the first reading (a host that reads the rows without opening the submenu) no figure reads as zero.
    EXPECT_EQ(texts(SystemStatsRows::rows({})),
              QStringList({"Usage:  \u2014", "Thermal:  \u2014",
                           "Load avg:  \u2014\u2007\u2007\u2008\u2007\u2007 \u2007 \u2007\u2007\u2008\u2007\u2007 \u2007 "
                           "\u2007\u2007\u2008\u2007\u2007",
                           "Uptime:  \u2014", "GPU:  \u2014", "GPU memory:  \u2014", "In use:  \u2014",
                           "Wired:  \u2014", "Active:  \u2014", "Compressed:  \u2014", "Free:  \u2014"}));
    EXPECT_TRUE(findEntry(SystemStatsRows::rows({}), QLatin1String(SystemStatsRows::openCardsID)));
    // A machine idle since boot a minute ago is a reading, zeros and all.
    SystemStatsSnapshot idle;
    idle.memory.totalBytes = 8 * kGiB;
    idle.memory.freeBytes = 8 * kGiB;
    // Row 3 follows usage, thermal and load. value() gives an empty text if the row is missing, so
    // the check fails instead of crashing.
    EXPECT_EQ(texts(SystemStatsRows::rows(idle)).value(3), QStringLiteral("Uptime:  0m"));
    SystemStatsSnapshot busy;
    busy.hybridCores = true;
    busy.eCoreUsage = 0.25;
    busy.pCoreUsage = 0.9;
    // Appears in no expected row: on a hybrid machine the two core rows take the place of the
    // single usage.
    busy.cpuTotalUsage = 0.6;
    busy.gpuUsage = 0.5;
    busy.gpuMemoryInUseBytes = 3 * kGiB;
    // Used is 4 + 10 + 2 = 16 of 32 GiB, which gives the "50%" in the row's label.
    busy.memory = {32 * kGiB, 4 * kGiB, 10 * kGiB, 2 * kGiB, 16 * kGiB};
    busy.loadAverages = {1.5, 2.25, 3};
    busy.uptimeSeconds = 90061;
    busy.thermalState = ThermalSeverity::serious;
    EXPECT_EQ(texts(SystemStatsRows::rows(busy)),
              QStringList({"E-cores:  25%", "P-cores:  90%", "Thermal:  Serious", "Load avg:  \u20071.50 \u00b7 \u20072.25 \u00b7 \u20073.00",
                           "Uptime:  1d 1h", "GPU:  50%", "GPU memory:  3.00 GB in use", "16.0 / 32 GB:  50%",
                           "Wired:  4.0 GB", "Active:  10.0 GB", "Compressed:  2.0 GB", "Free:  16.0 GB"}));
    EXPECT_TRUE(findEntry(SystemStatsRows::rows(busy), QLatin1String(SystemStatsRows::openCardsID)));
}

// A host sizes the submenu when it first shows it, before the figures came,
// and cut a row that grew later ("Load avg: 16.80 · 13.02 · 9.8"): the row has
// its widest usual form's width from the start, whatever the figures.
TEST(SystemStatsRows, LoadAveragesKeepTheirWidestFormsWidth)
{
    const QFontMetricsF metrics(QApplication::font());
    // Measures the row's text in the application's font, because equal character counts do not
    // mean equal widths. A missing row counts as 0 wide and fails the checks.
    const auto loadRowWidth = [&](const SystemStatsSnapshot& snapshot) {
        const std::optional<MenuEntry> row = findEntry(SystemStatsRows::rows(snapshot), QStringLiteral("system.load"));
        return row ? metrics.horizontalAdvance(row->text) : 0.0;
    };
    const auto loaded = [](QList<double> loads) {
        SystemStatsSnapshot snapshot;
        snapshot.memory.totalBytes = 8 * kGiB;
        snapshot.loadAverages = loads;
        return snapshot;
    };
    // The reference: two digits before the dot in all three places. A 9.8 has to reach the same
    // width through a figure space in front.
    const double widest = loadRowWidth(loaded({88.88, 88.88, 88.88}));
    EXPECT_GE(widest, metrics.horizontalAdvance(QStringLiteral("Load avg:  88.88 \u00b7 88.88 \u00b7 88.88")));
    for (const SystemStatsSnapshot& snapshot : {SystemStatsSnapshot {}, loaded({}), loaded({0.52, 0.61, 0.7}),
                                                loaded({16.8, 13.02, 9.8}), loaded({1, 10, 99.99})})
        EXPECT_GE(loadRowWidth(snapshot), widest - 0.01)
            << findEntry(SystemStatsRows::rows(snapshot), QStringLiteral("system.load"))->text.toStdString();
}

// Without efficiency cores the processor has one load: no "E-cores 0%" beside it.
TEST(SystemStatsRows, OneProcessorFigureWithoutEfficiencyCores)
{
    SystemStatsSnapshot uniform;
    // A figure is present, yet hybridCores is not set, and it is this flag that decides about the
    // rows.
    uniform.eCoreUsage = 0;
    uniform.pCoreUsage = 0.9;
    uniform.cpuTotalUsage = 0.9;
    uniform.memory.totalBytes = 8 * kGiB;
    const QStringList rows = texts(SystemStatsRows::rows(uniform));
    EXPECT_EQ(rows.mid(0, 2), QStringList({"Usage:  90%", "Thermal:  Nominal"})) << rows.join('\n').toStdString();
    // "cores" matches both "E-cores" and "P-cores", so neither may appear.
    EXPECT_TRUE(rows.filter(QStringLiteral("cores")).isEmpty()) << rows.join('\n').toStdString();
}

TEST(SystemStatsSampling, RunsWhileTheSubmenuIsOpenOrASystemItemIsShown)
{
    TempHome home;
    TraySwitchesOff switches;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    // Gets pointers to desktop and alerts, so it is declared after them and destroyed before them.
    MenubarController controller(nullptr, AppConfig(), std::nullopt, nullptr, nullptr, {}, &desktop, &alerts);
    int samples = 0;
    QObject::connect(&controller, &MenubarController::systemSampled, [&] { ++samples; });
    EXPECT_FALSE(controller.systemSamplingActive());
    controller.menuWillOpen(MenubarController::MenuKind::main);
    EXPECT_FALSE(controller.systemSamplingActive());

    // Opening the main menu alone does not sample; opening this submenu does, and the first
    // figures are there before the call returns.
    controller.menuWillOpen(MenubarController::MenuKind::systemStats);
    EXPECT_TRUE(controller.systemSamplingActive());
    EXPECT_EQ(samples, 1);  // at once; a second tick within 0.1 s is dropped
    EXPECT_GT(controller.lastSystemSnapshot().memory.totalBytes, 0u);
    const std::optional<MenuEntry> memory = findEntry(controller.menu(), QStringLiteral("system.memoryUsed"));
    ASSERT_TRUE(memory);
    EXPECT_NE(memory->text, QStringLiteral("0.0 / 0 GB:  0%"));

    // Closing the main menu ends the sampling, although the submenu was never reported closed.
    controller.menuDidClose(MenubarController::MenuKind::main);
    EXPECT_FALSE(controller.systemSamplingActive());

    // No menu is open now: the shown tray item alone keeps sampling on. The switch works without
    // an event loop running in between, in both directions.
    Preferences::shared().setValue(QStringLiteral("menubar.showMemory"), true);
    EXPECT_TRUE(controller.systemSamplingActive());
    Preferences::shared().setValue(QStringLiteral("menubar.showMemory"), false);
    EXPECT_FALSE(controller.systemSamplingActive());
}

} // namespace
