// The Performance screen over the development server: the custom ceiling row
// and the preview follow the guard and the tier, the cache switches gate the
// rows below them, Apply waits for a change; rendered light and dark at 1x
// and 2x for review.
#include "AppView/AppViewFixture.h"
#include "AppView/RequestLog.h"
#include "AppView/OpenedAppView.h"

#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "Theme/Components/CodeChip.h"

#include "AppView/Screens/Performance/PerformanceScreen.h"
#include "AppView/ViewModels/Performance/PerformanceScreenVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>

#include "AppView/ScreenRender.h"
#include "AppView/SublabelLines.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Searches all nested rows for an exact match of the displayed label and passes over rows without
// one. The tests find rows by this text, so rewording a label on the screen makes the lookup
// return null.
Row* rowLabelled(const QWidget& screen, const QString& label)
{
    for (Row* row : screen.findChildren<Row*>()) {
        if (row->labelText() && row->labelText()->text() == label)
            return row;
    }
    return nullptr;
}

// Exact match on the displayed title as well; with equal titles the first one found wins, and null
// means there is none.
VORNButton* button(const QWidget& screen, const QString& title)
{
    for (VORNButton* candidate : screen.findChildren<VORNButton*>()) {
        if (candidate->text() == title)
            return candidate;
    }
    return nullptr;
}

class PerformanceScreenTest : public ::testing::Test {
protected:
    // The server is already running here, since members are built before the constructor's body,
    // so its port can be handed to the client.
    PerformanceScreenTest()
    {
        VORNClient& client = app.services->client();
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(server.port());
        client.setApiKey(QStringLiteral("perf-key"));
    }

    // Fatal assertions need a function returning void, which is why the screen comes in by
    // reference. A timeout ends this helper, not the test that called it.
    void shown(PerformanceScreen& screen)
    {
        screen.show();
        // Both conditions are needed: the memory texts depend on the system figures, and edits
        // should start after the load has ended.
        ASSERT_TRUE(waitUntil([&] { return screen.viewModel().systemInfo().has_value() && !screen.viewModel().isLoading(); }));
    }

    AppViewFixture app;
    DevServer server{DevServer::Options{.apiKey = QStringLiteral("perf-key")}};
};

}

TEST_F(PerformanceScreenTest, RowsFollowTheGuardTierAndCacheSwitches)
{
    PerformanceScreen screen(*app.services);
    shown(screen);
    Row* ceiling = rowLabelled(screen, QStringLiteral("Custom Ceiling"));
    ASSERT_NE(ceiling, nullptr);
    ASSERT_NE(button(screen, QStringLiteral("Apply")), nullptr);
    EXPECT_FALSE(button(screen, QStringLiteral("Apply"))->isEnabled());
    // isVisibleTo asks whether the row would show if the screen did, so the answer doesn't depend
    // on the state of the window itself.
    EXPECT_FALSE(ceiling->isVisibleTo(&screen));

    PerformanceScreenVM& vm = screen.viewModel();
    // The checks after each edit run without waiting, so the screen has to update its rows within
    // the call to edit.
    vm.edit([](PerformanceWorking& w) {
        w.prefillMemoryGuard = true;
        w.memoryGuardTier = QStringLiteral("custom");
        w.memoryGuardCustomCeilingText = QStringLiteral("12");
    });
    EXPECT_TRUE(ceiling->isVisibleTo(&screen));
    EXPECT_EQ(rowLabelled(screen, QStringLiteral("Memory Guard Tier"))->sublabelText()->text(),
              QStringLiteral("Use a fixed GB ceiling instead of the adaptive tier calculation."));
    EXPECT_TRUE(button(screen, QStringLiteral("Apply"))->isEnabled());

    vm.edit([](PerformanceWorking& w) { w.hotCacheOnly = true; });
    Row* ssdSize = rowLabelled(screen, QStringLiteral("SSD Cache Size"));
    Row* hotSize = rowLabelled(screen, QStringLiteral("Hot Cache Size"));
    EXPECT_FALSE(ssdSize->findChild<TextInput*>()->isEnabled());
    EXPECT_TRUE(hotSize->findChild<TextInput*>()->isEnabled());
    // hotCacheOnly is still on at this point, so the main cache switch takes precedence over it
    // and disables the hot size too.
    vm.edit([](PerformanceWorking& w) { w.cacheEnabled = false; });
    EXPECT_FALSE(hotSize->findChild<TextInput*>()->isEnabled());

    // The guard stays on; leaving the custom tier is enough to hide the ceiling.
    vm.edit([](PerformanceWorking& w) { w.memoryGuardTier = QStringLiteral("balanced"); });
    EXPECT_FALSE(ceiling->isVisibleTo(&screen));
}

TEST_F(PerformanceScreenTest, Renders)
{
    // The server outlives the passes, so the dark pass loads the custom tier and the ceiling of 12
    // that the light pass saved.
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        Appearance appearance(look.scheme, false);
        PerformanceScreen screen(*app.services);
        shown(screen);
        screen.viewModel().edit([](PerformanceWorking& w) {
            w.prefillMemoryGuard = true;
            w.memoryGuardTier = QStringLiteral("custom");
            w.memoryGuardCustomCeilingText = QStringLiteral("12");
        });
        // Saving and loading again brings figures that belong to the saved tier, which the
        // breakdown asserted below is made from.
        runTask(screen.viewModel().save(app.services->client()));
        runTask(screen.viewModel().load(app.services->client()));
        ASSERT_TRUE(screen.viewModel().memoryGuardBreakdown());
        // 30 is below the minimum of 60 seconds, so this save is refused and the pictures include
        // its message. The value doesn't reach the server.
        screen.viewModel().edit([](PerformanceWorking& w) { w.idleTimeoutText = QStringLiteral("30"); });
        runTask(screen.viewModel().save(app.services->client()));
        renderScreen(screen, QSize(760, 1240), QStringLiteral("performance-") + look.name);
        // The width the screen gets in the main window.
        renderScreen(screen, QSize(724, 1240), QStringLiteral("performance-in-window-") + look.name);
        expectSublabelsShowTheirLines(screen, "Performance");
    }
}

TEST(PerformanceScreenWarning, AGraphicsMemoryLimitBelowTheRequestShowsTheLinuxCommandToRaiseIt)
{
    // A machine whose graphics driver uses TTM.
    QTemporaryDir ttm;
    ASSERT_TRUE(ttm.isValid());
    // ttmModuleFolder returns a reference to shared state, so the old path is copied before it is
    // overwritten.
    const QString systemFolder = PerformanceScreenVM::ttmModuleFolder();
    PerformanceScreenVM::ttmModuleFolder() = ttm.path();
    // Runs on an early return from a failed assertion too. Being declared before the rig and the
    // window, it puts the path back after they are gone, and before the temporary folder is
    // removed.
    const auto restore = qScopeGuard([&] { PerformanceScreenVM::ttmModuleFolder() = systemFolder; });
    ServerTestRig rig({{"VORN_DEV_GRAPHICS_LIMIT_SHARE", "0.5"}});
    rig.startAndWait();
    OpenedAppView opened(rig);
    AppView& window = opened.window;
    window.viewModel().select(AppSection::performance);
    // The cast gives null if the scaffold shows some other screen, which the next line turns into
    // a clear failure.
    auto* screen = qobject_cast<PerformanceScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    PerformanceScreenVM& vm = screen->viewModel();
    ASSERT_TRUE(waitUntil([&] { return vm.systemInfo().has_value() && !vm.isLoading(); }));
    vm.edit([](PerformanceWorking& w) { w.prefillMemoryGuard = true; });
    CodeChip* chip = nullptr;
    // The chip doesn't exist until the warning is shown, so it is searched for again on each try
    // and kept from the one that succeeds.
    ASSERT_TRUE(waitUntil([&] { return (chip = screen->findChild<CodeChip*>()) != nullptr; }));
    const qint64 request = *vm.systemInfo()->vornWiredLimitRequestBytes;
    // Rounds the request up to whole megabytes, then multiplies by the pages in a megabyte. With
    // 4096-byte pages, a request of one megabyte and one byte becomes 2 × 256 = 512 pages. The
    // page size is read from the running system, so the expected value fits machines with larger
    // pages.
    const qint64 pages = (request + 1024 * 1024 - 1) / (1024 * 1024) * (1024 * 1024 / sysconf(_SC_PAGESIZE));
    EXPECT_EQ(chip->value(), QStringLiteral("ttm.pages_limit=%1").arg(pages));
    // The picture takes in what the window shows, so the chip is scrolled into view first, with
    // margins of 50 across and 200 down to include its surroundings.
    window.scaffold()->scrollArea()->ensureWidgetVisible(chip, 50, 200);
    renderWindow(window, QStringLiteral("performance-graphics-memory-warning"));
}
