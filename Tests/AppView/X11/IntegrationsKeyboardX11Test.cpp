// Claude Code's mode switched by keyboard through the X server (XTest on the
// test's own desktop with openbox) in the main window, against the
// development server: the panel built for the new mode keeps the keys on its
// switch.
#include "AppView/X11/IntegrationsWindow.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "Support/X11/X11Input.h"
#include "Theme/Components/Segmented.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

TEST(IntegrationsKeyboard, SwitchingClaudeCodesModeKeepsTheKeysOnTheSwitch)
{
    IntegrationsWindow shown;
    ASSERT_NE(shown.screen, nullptr);
    IntegrationsApplicationsSection* section = shown.applications();
    IntegrationsToolTile* tile = section->tile(IntegrationTool::claude);
    shown.window.scaffold()->scrollArea()->ensureWidgetVisible(tile, 20, 20);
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
