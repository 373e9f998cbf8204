// Every screen that talks to the server, at the window's default 920×600,
// against a development server whose admin reads all fail with a reason: the
// error each screen shows is in view (in the frame's pinned banner, above the
// scrolling content) and leads with the server's reason. Renders land in the
// build tree for review.
#include "AppView/OpenedAppView.h"
#include "AppView/ServerTestRig.h"
#include "Support/FirstSection.h"
#include "Support/WriteFaults.h"

#include "AppView/AppView.h"
#include "AppView/AppViewVM.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Theme/Appearance.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QCursor>
#include <QDir>
#include <QScopeGuard>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;
using Kind = ServerTestRig::Kind;

namespace {

const char* const reason = "the settings store is locked by another process";

QByteArray failingReads()
{
    return QByteArrayLiteral(R"({"GET /admin/api/*": {"status": 500, "body": {"detail": ")") + reason
        + QByteArrayLiteral(R"("}}})");
}

struct Shown {
    const char* name;
    AppSection section;
    std::optional<QString> modelDetail;
};

void render(QWidget& window, const QString& name)
{
    renderWindow(window, QStringLiteral("error-state-") + name);
}

// Whether the widget lies fully inside the window.
bool inWindow(QWidget* widget, QWidget* window)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && window->rect().contains(area);
}

}

TEST(ErrorStatesRender, EveryScreenShowsItsErrorInViewAtTheDefaultSize)
{
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS", failingReads()}});
    rig.startAndWait();
    Appearance appearance(Appearance::Scheme::light, false);
    AppView window(rig.services);
    window.resize(920, 600);
    window.show();
    // The pointer rests on the sidebar, where the user picks each screen.
    QCursor::setPos(window.mapToGlobal(QPoint(90, 560)));
    const Shown screens[] = {
        {"server", AppSection::server, {}},          {"status", AppSection::status, {}},
        {"models", AppSection::models, {}},          {"downloads", AppSection::downloads, {}},
        {"integrations", AppSection::integrations, {}}, {"security", AppSection::security, {}},
        {"performance", AppSection::performance, {}}, {"network", AppSection::network, {}},
        {"quantization", AppSection::quantization, {}}, {"model-settings", AppSection::models, QStringLiteral("m1")},
    };
    for (const Shown& shown : screens) {
        SCOPED_TRACE(shown.name);
        rig.services.setModelDetailID(shown.modelDetail);
        window.viewModel().select(shown.section);
        PinnedBanner* banner = window.scaffold()->pinnedBanner();
        const bool failed = waitUntil([&] { return !banner->shownErrors().isEmpty() && banner->isVisible(); }, 10s);
        // With the pointer on the sidebar the page is shown below the banner, which covers none of it.
        EXPECT_TRUE(waitUntil([&] { return FirstSection::belowBanner(window.scaffold()->screen(), banner, window); }))
            << "the banner lies over the page's first section";
        // Scrolled to the end of a long page the error is still where the user looks.
        if (QScrollArea* scroller = window.scaffold()->scrollArea(); scroller->isVisible())
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        render(window, QString::fromLatin1(shown.name));
        ASSERT_TRUE(failed) << "no error in view";
        EXPECT_TRUE(inWindow(banner, &window));
        bool leads = false;
        for (const ThemeText* text : banner->findChildren<ThemeText*>(QStringLiteral("messageText")))
            leads = leads || text->text().contains(QLatin1String(reason));
        EXPECT_TRUE(leads) << banner->shownErrors().join(u'|').toStdString();
    }
}

TEST(ErrorStatesRender, TheServerScreenBeforeItsFirstAnswer)
{
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS",
                        QByteArrayLiteral(R"({"GET /admin/api/global-settings": {"delay": 30}})")}});
    Appearance appearance(Appearance::Scheme::light, false);
    AppView window(rig.services);
    window.resize(920, 600);
    window.show();
    window.viewModel().select(AppSection::server);
    render(window, QStringLiteral("server-not-running"));
    rig.startAndWait();
    render(window, QStringLiteral("server-loading"));
    EXPECT_TRUE(window.scaffold()->pinnedBanner()->shownErrors().isEmpty());
}

TEST(ErrorStatesRender, ARefusedApplyAtTheFootOfALongPageIsInViewWithTheServersReason)
{
    ServerTestRig rig({{"VORN_DEV_PATH_FAULTS",
                        QByteArrayLiteral(R"({"POST /admin/api/global-settings": {"status": 400,
                            "body": {"detail": "mcp_config must name an existing file"}}})")}});
    rig.startAndWait();
    Appearance appearance(Appearance::Scheme::light, false);
    AppView window(rig.services);
    window.resize(920, 600);
    window.show();
    window.viewModel().select(AppSection::integrations);
    auto* screen = qobject_cast<IntegrationsScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    QTest::qWait(1500);  // the screen's first read settles
    IntegrationsMCPSection* mcp = screen->mcp();
    mcp->pathInput()->setText(QStringLiteral("/nowhere/mcp.json"));
    screen->viewModel().edit(&IntegrationsScreenVM::Values::mcpConfigPath, QStringLiteral("/nowhere/mcp.json"));
    ASSERT_TRUE(waitUntil([&] { return mcp->applyButton()->isEnabled(); }));
    // The user scrolls down to the Apply button and presses it.
    QScrollArea* scroller = window.scaffold()->scrollArea();
    scroller->ensureWidgetVisible(mcp->applyButton());
    mcp->applyButton()->click();
    PinnedBanner* banner = window.scaffold()->pinnedBanner();
    ASSERT_TRUE(waitUntil([&] { return !banner->shownErrors().isEmpty() && banner->isVisible(); }, 10s));
    render(window, QStringLiteral("integrations-apply-refused"));
    EXPECT_TRUE(inWindow(banner, &window));
    auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("mcp_config must name an existing file"));
    EXPECT_TRUE(banner->shownErrors().first().startsWith(QStringLiteral("HTTP 400")));
}

// Switched while the server stops, automatic start is written to the
// configuration file; on a full disk the file keeps what it had and the banner
// says why, while the switch stays where the user put it.
TEST(ErrorStatesRender, AutoStartSwitchedOnAFullDiskSaysWhyItWasNotSaved)
{
    ServerTestRig rig({{"VORN_DEV_IGNORE_SIGTERM", "1"}});
    WriteFaults::FullDisk disk(rig.base);
    if (!disk.available())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    TestFiles::writeText(rig.base + QStringLiteral("/models/m1/config.json"), "{}");
    ServerProcess::Timing timing;
    timing.stopGrace = 300s;  // the stop waits for the test to end the server
    rig.server.setTiming(timing);
    rig.startAndWait();
    const qint32 pid = rig.server.state().pid;
    // However the test ends, the server that ignores SIGTERM is killed, so its stop never waits out the grace.
    const auto killServer = qScopeGuard([pid] { ::kill(pid, SIGKILL); });
    const QString file = rig.base + QStringLiteral("/settings.json");
    OpenedAppView opened(rig);
    AppView& window = opened.window;
    window.viewModel().select(AppSection::server);
    auto* screen = qobject_cast<ServerScreen*>(window.scaffold()->screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().hasLoaded() && !screen->viewModel().isLoading(); }, 10s));
    ASSERT_TRUE(screen->autoStartSwitch()->isOn());

    QCoro::Task<> stopping = rig.server.stop();
    ASSERT_EQ(rig.server.state().kind, Kind::stopping);
    const QByteArray before = TestFiles::readText(file);
    ASSERT_NO_FATAL_FAILURE(disk.arm());
    QScrollArea* scroller = window.scaffold()->scrollArea();
    scroller->ensureWidgetVisible(screen->autoStartSwitch());
    ASSERT_TRUE(screen->autoStartSwitch()->isVisible());
    screen->autoStartSwitch()->click();

    PinnedBanner* banner = window.scaffold()->pinnedBanner();
    ASSERT_TRUE(waitUntil([&] { return !banner->shownErrors().isEmpty() && banner->isVisible(); }, 10s));
    scroller->ensureWidgetVisible(screen->autoStartSwitch(), 50, 150);
    render(window, QStringLiteral("server-auto-start-full-disk-light"));
    {
        Appearance dark(Appearance::Scheme::dark, false);
        render(window, QStringLiteral("server-auto-start-full-disk-dark"));
    }
    EXPECT_TRUE(inWindow(banner, &window));
    auto* text = banner->findChild<ThemeText*>(QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Could not write %1: No space left on device").arg(file));
    EXPECT_FALSE(screen->autoStartSwitch()->isOn());
    EXPECT_EQ(TestFiles::readText(file), before);
    EXPECT_TRUE(rig.services.config().autoStartOnLaunch);
}
