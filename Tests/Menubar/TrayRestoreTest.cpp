// The restore command of the Appearance screen, in this process, with a tray
// host on a private session bus (its own executable: the session bus is
// chosen once per process).
#include "TrayBus.h"

#include "AppView/AppServices.h"
#include "Menubar/MenubarStatusItem.h"
#include "Support/RunTask.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The icons are made anew, and the probe that reports on them waits for the
// new main icon to be registered instead of reporting the moment in between.
TEST(TrayRestore, TheProbeAfterARestoreFindsTheNewIconRegistered)
{
    TrayBus bus;
    ASSERT_TRUE(bus.ready());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    TempHome home;
    AppConfig config;
    config.basePath = home.path() + QStringLiteral("/base");
    AppServices services(config, nullptr, AppServicesFactories{});
    MenubarStatusItem item(services, nullptr, config, std::nullopt, {});
    ASSERT_TRUE(waitUntil([&] { return bus.registrations() == 1; }, 10s));

    item.controller().restoreIconRequested();
    const QString log = home.dataHome() + QStringLiteral("/Vorn/logs/menubar.log");
    QString restored;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList lines = QString::fromUtf8(TestFiles::readText(log)).split('\n', Qt::SkipEmptyParts);
        const QStringList found = lines.filter(QStringLiteral("restore: rebuilt tray icons; probe: "));
        restored = found.value(0);
        return !found.isEmpty();
    }, 10s));
    EXPECT_TRUE(restored.contains(QLatin1String("probe: hidden=false sni_host=true registered=true")))
        << restored.toStdString();
    EXPECT_EQ(bus.registrations(), 2);
}
