// The wheel over a command while its panel is being built (the real main
// window against the development server, XTest on the test's own desktop with
// openbox): the notches scroll the page, never the command's own text.
#include "AppView/X11/IntegrationsWindow.h"
#include "AppView/Screens/Common/CommandTextView.h"
#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Support/X11/X11Input.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

CommandTextView* recipeIn(QWidget* panel)
{
    for (IntegrationsCommandBlock* block : panel->findChildren<IntegrationsCommandBlock*>())
        if (block->command().startsWith(QStringLiteral("env ")))
            return block->commandText();
    return nullptr;
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void pointerTo(QPoint global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

TEST(CommandTextViewWheel, NotchesOverANewRecipeScrollThePageAndNeverTheRecipe)
{
    IntegrationsWindow shown;
    ASSERT_NE(shown.screen, nullptr);
    IntegrationsApplicationsSection* section = shown.applications();
    QScrollArea* scrolled = shown.window.scaffold()->scrollArea();
    QScrollBar* page = scrolled->verticalScrollBar();

    // Where the recipe appears, learnt from Claude Code's panel once.
    section->toggle(IntegrationTool::claude);
    CommandTextView* recipe = nullptr;
    // The screen's load rebuilds the panel with the server's values (its port).
    ASSERT_TRUE(waitUntil([&] { return shown.screen->viewModel().serverPort() == shown.server.port(); }));
    ASSERT_TRUE(waitUntil([&] { return section->detail() && (recipe = recipeIn(section->detail())); }));
    scrolled->ensureWidgetVisible(recipe, 0, 40);
    QTest::qWait(200);
    const QPoint onRecipe = recipe->mapToGlobal(QPoint(recipe->width() / 3, 4));
    const QPoint onClaude = centreOf(section->tile(IntegrationTool::claude));
    const QPoint onOpenClaw = centreOf(section->tile(IntegrationTool::openclaw));
    const int pageBefore = page->value();
    ASSERT_LT(pageBefore, page->maximum()) << "the page can scroll further";

    pointerTo(onOpenClaw);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return section->selected() == IntegrationTool::openclaw; }));
    QTest::qWait(200);
    ASSERT_EQ(page->value(), pageBefore);

    // Claude Code chosen and, at once, five notches down where its recipe comes:
    // the window gets the click and the notches together.
    pointerTo(onClaude);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    pointerTo(onRecipe);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("5"), QStringLiteral("--delay"),
             QStringLiteral("20"), QStringLiteral("5")});
    ASSERT_TRUE(waitUntil([&] { return section->detail() && (recipe = recipeIn(section->detail())); }));
    const QPointer<CommandTextView> built = recipe;
    EXPECT_TRUE(waitUntil([&] { return page->value() > pageBefore; })) << "the page did not scroll";
    ASSERT_FALSE(built.isNull());
    EXPECT_EQ(built->verticalScrollBar()->value(), 0) << "the recipe's own text scrolled";

    // Notches on over the recipe, now laid out, past the page's end: only the page moves.
    pointerTo(built->mapToGlobal(QPoint(built->width() / 3, built->height() / 2)));
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("--delay"),
             QStringLiteral("20"), QStringLiteral("5")});
    EXPECT_TRUE(waitUntil([&] { return page->value() == page->maximum(); })) << "the page reaches its end";
    QTest::qWait(300);  // the notches after the end
    ASSERT_FALSE(built.isNull());
    EXPECT_EQ(built->verticalScrollBar()->value(), 0);
    for (CommandTextView* command : section->detail()->findChildren<CommandTextView*>())
        EXPECT_EQ(command->verticalScrollBar()->value(), 0) << command->command().toStdString();
}

}
