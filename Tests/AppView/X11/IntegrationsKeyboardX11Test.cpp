// Claude Code's mode switched by keyboard through the X server (XTest on the
// test's own desktop with openbox) in the main window, against the
// development server: the panel built for the new mode keeps the keys on its
// switch.
#include "AppView/AppViewFixture.h"

#include "AppView/X11/ActiveSection.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/Segmented.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

TEST(IntegrationsKeyboard, SwitchingClaudeCodesModeKeepsTheKeysOnTheSwitch)
{
    DevServer server;
    AppViewFixture app(server.port());
    app.services->client().setHost(QStringLiteral("127.0.0.1"));
    AppView window(*app.services);
    IntegrationsScreen* screen = openActiveSection<IntegrationsScreen>(window, AppSection::integrations);
    ASSERT_NE(screen, nullptr);
    IntegrationsApplicationsSection* section = screen->applications();
    IntegrationsToolTile* tile = section->tile(IntegrationTool::claude);
    window.scaffold()->scrollArea()->ensureWidgetVisible(tile, 20, 20);
    QTest::qWait(100);
    const QPoint onTile = tile->mapToGlobal(tile->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(onTile.x()), QString::number(onTile.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    Segmented* mode = nullptr;
    ASSERT_TRUE(waitUntil([&] { return section->detail() && (mode = section->detail()->findChild<Segmented*>()); }));
    ASSERT_EQ(mode->selection().toString(), QStringLiteral("cloud"));
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == mode; }));

    const QPointer<QWidget> cloudPanel = section->detail();
    xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    Segmented* localMode = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return section->detail() != cloudPanel && (localMode = section->detail()->findChild<Segmented*>())
               && localMode->selection().toString() == QStringLiteral("local");
    }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == localMode; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "");
}
