// The Appearance screen's Restore reaches the tray the application builds:
// each request makes the tray rebuild its icon exactly once.
#include "App/AppSeams.h"
#include "AppView/AppServices.h"
#include "Menubar/MenubarStatusItem.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

TEST(MenubarRestoreTest, EachRestoreRequestRebuildsTheTrayIconOnce)
{
    TempHome home;
    AppConfig config;
    config.basePath = home.path() + QStringLiteral("/base");
    AppServices services(config, nullptr, AppServicesFactories{});
    std::unique_ptr<QObject> made =
        AppSeams::standard().makeMenubar(MenubarRequest{services, nullptr, config, std::nullopt, {}});
    auto* item = qobject_cast<MenubarStatusItem*>(made.get());
    ASSERT_NE(item, nullptr);
    int rebuilds = 0;
    QObject::connect(&item->controller(), &MenubarController::statusItemRebuildRequested, [&] { ++rebuilds; });
    services.requestMenubarIconRestore();
    EXPECT_EQ(rebuilds, 1);
    services.requestMenubarIconRestore();
    EXPECT_EQ(rebuilds, 2);
}
