// Cloud → Local in the Claude Code panel, in the main window at 920×600 with
// the page scrolled to its end: the panel built anew keeps the Mode row where
// the pointer left it.
#include "AppView/AppViewFixture.h"

#include "AppView/AppView.h"
#include "AppView/ContentScaffold.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsClaudePanel.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/Segmented.h"

#include "AppView/ScreenRender.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Where a Mode switch was in the window each time one was painted.
class PaintedPlaces : public QObject {
public:
    // Filtering at the application rather than at one widget matters here: changing the mode
    // builds a new panel, so the switch to be watched does not exist yet when the filter goes in.
    explicit PaintedPlaces(AppView& window) : window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintedPlaces() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* mode = qobject_cast<Segmented*>(watched);
        // The filter runs before the widget handles its paint event, so the place recorded is the
        // one it is about to be drawn at, including places it holds for a single frame.
        if (mode && event->type() == QEvent::Paint && mode->accessibleName() == QStringLiteral("Mode"))
            places << mode->mapTo(&window, QPoint(0, 0));
        // False lets the event go on to its widget; true would stop the painting this class is
        // watching.
        return false;
    }
    QList<QPoint> places;

private:
    AppView& window;
};

// Alternates event processing with short waits, at least 160 ms in all (8 × 20), because handling
// one round of layout or scroll events can post another.
void settle()
{
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

}

TEST(ClaudeModeRow, CloudToLocalAtThePagesEndKeepsTheModeRowInPlace)
{
    DevServer server;
    TestFiles::writeText(server.basePath() + "/models/Qwen3-8B/config.json", "{}");
    AppViewFixture app{server.port()};
    AppView window(*app.services);
    window.resize(920, 600);
    window.show();
    window.viewModel().select(AppSection::integrations);
    IntegrationsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = window.findChild<IntegrationsScreen*>();
        return screen && !screen->viewModel().availableModels().isEmpty();
    }, std::chrono::seconds(20)));
    IntegrationsApplicationsSection& apps = *screen->applications();
    apps.tile(IntegrationTool::claude)->click();
    // Looked up again at each use, since the mode change replaces the panel and a pointer kept
    // from before would refer to the old one.
    const auto panel = [&] { return qobject_cast<IntegrationsClaudePanel*>(apps.detail()); };
    ASSERT_NE(panel(), nullptr);
    // Local must be a real change for the click below to rebuild the panel.
    ASSERT_EQ(screen->viewModel().values().claudeMode, QStringLiteral("cloud"));
    settle();
    QScrollBar* bar = window.scaffold()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const auto modeRowPlace = [&] { return panel()->modeChoice()->mapTo(&window, QPoint(0, 0)); };
    // Taken after the scroll has settled, in window coordinates, so both scrolling and layout
    // shifts would show up as a difference.
    const QPoint before = modeRowPlace();

    PaintedPlaces painted(window);
    Segmented* mode = panel()->modeChoice();
    ASSERT_EQ(mode->labelAt(1), QStringLiteral("Local"));
    QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return screen->viewModel().values().claudeMode == QStringLiteral("local"); }));
    // The server's answer to the save comes back a moment later.
    settle();
    QTest::qWait(500);
    settle();
    EXPECT_EQ(modeRowPlace(), before) << "the Mode row moved under the pointer";
    // Without a recorded paint the loop below would have nothing to compare and would pass
    // unnoticed.
    EXPECT_FALSE(painted.places.isEmpty()) << "the new panel was never painted";
    for (const QPoint& place : painted.places)
        EXPECT_EQ(place, before) << "painted out of place on the way";
    for (const Look& look : {looks[0], looks[1]}) {
        Appearance appearance(look.scheme, look.enhanced);
        renderScreen(window, window.size(), QStringLiteral("integrations-claude-local-at-end-") + look.name);
    }
}
