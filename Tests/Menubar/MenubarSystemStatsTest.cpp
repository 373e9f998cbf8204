#include "Menubar/MenubarController.h"
#include "Menubar/SystemStatsRows.h"

#include "MenubarTestDoubles.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<MenuEntry>& rows)
{
    QStringList out;
    for (const MenuEntry& row : rows)
        out << row.text;
    return out;
}

TEST(SystemStatsRows, ReadTheKernelCountersAndTheProcessorShareBetweenReadings)
{
    QTemporaryDir proc;
    const auto write = [&](const char* name, const QByteArray& text) { TestFiles::writeText(proc.filePath(name), text); };
    write("stat", "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
    write("meminfo", "MemTotal:       16384000 kB\nMemFree:         1000 kB\nMemAvailable:    8192000 kB\n");
    write("loadavg", "0.52 0.40 0.33 1/234 5678\n");
    write("uptime", "273600.50 1000.00\n");
    SystemStatsRows rows(proc.path());
    EXPECT_EQ(texts(rows.sample()), QStringList({"Processor:  \u2014", "Memory:  7.81 GB of 15.6 GB",
                                                 "Load:  0.52 0.40 0.33", "Uptime:  3d 4h"}));
    // 300 more busy of 400 more in all.
    write("stat", "cpu  250 0 250 750 150 0 0 0 0 0\n");
    EXPECT_EQ(rows.sample().at(0).text, QStringLiteral("Processor:  75%"));

    QTemporaryDir empty;
    EXPECT_EQ(texts(SystemStatsRows(empty.path()).sample()),
              QStringList({"Processor:  \u2014", "Memory:  \u2014", "Load:  \u2014", "Uptime:  \u2014"}));
}

TEST(SystemStatsSampling, RunsOnlyWhileTheSubmenuIsOpen)
{
    TempHome home;
    RecordingDesktop desktop;
    AnsweringAlerts alerts;
    MenubarController controller(nullptr, AppConfig(), std::nullopt, nullptr, nullptr, {}, &desktop, &alerts);
    int samples = 0;
    QObject::connect(&controller, &MenubarController::systemSampleRequested, [&] { ++samples; });
    EXPECT_FALSE(controller.systemSamplingActive());
    controller.menuWillOpen(MenubarController::MenuKind::main);
    EXPECT_FALSE(controller.systemSamplingActive());

    controller.menuWillOpen(MenubarController::MenuKind::systemStats);
    EXPECT_TRUE(controller.systemSamplingActive());
    EXPECT_EQ(samples, 1);  // at once; a second tick within 0.1 s is dropped
    EXPECT_TRUE(findEntry(controller.menu(), QStringLiteral("system.memory")));

    controller.menuDidClose(MenubarController::MenuKind::main);
    EXPECT_FALSE(controller.systemSamplingActive());
}

} // namespace
