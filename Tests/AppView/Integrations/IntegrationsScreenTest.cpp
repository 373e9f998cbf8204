// The Integrations screen on the offscreen platform over the development
// server: the tool grid and its selection, the panels with their pickers and
// commands, the error footer, and renders of each panel in both looks.
#include "IntegrationsShown.h"

#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Common/TileGrid.h"
#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"
#include "AppView/Screens/Integrations/IntegrationsClaudePanel.h"
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Integrations/IntegrationsToolPanel.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Theme/Appearance.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeData>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

using IntegrationsTesting::choose;
using IntegrationsTesting::screenLooks;
using IntegrationsTesting::Shown;

TEST(IntegrationsScreen, TilesToggleTheirPanelAndPickingAModelSendsItsOneField)
{
    Shown s;
    EXPECT_FALSE(s.apps().selected());
    EXPECT_FALSE(s.panel()) << "no tile is selected at first: the hint shows";

    s.apps().tile(IntegrationTool::codex)->click();
    ASSERT_TRUE(s.panel());
    EXPECT_TRUE(s.apps().tile(IntegrationTool::codex)->isSelected());
    EXPECT_EQ(s.commands(), (QStringList {"vorn launch codex", "vorn launch codex_app"}));
    // The placeholder at index 0 plus the two models.
    EXPECT_EQ(s.panel()->modelChoice()->count(), 3);
    EXPECT_EQ(s.panel()->modelChoice()->itemText(0), QStringLiteral("Select model\u2026"));
    EXPECT_FALSE(s.panel()->profileChoice());

    choose(s.panel()->modelChoice(), "gemma-3-27b");
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 1; }));
    EXPECT_EQ(s.posts().first(), (QJsonObject {{"integrations_codex_model", "gemma-3-27b"}}));
    // Picking the value already held must not send anything. Events are processed so that a stray
    // request would go out, and it would then upset the count of two posts awaited at the end.
    choose(s.panel()->modelChoice(), "gemma-3-27b");
    QCoreApplication::processEvents();

    s.apps().tile(IntegrationTool::vibe)->click();
    EXPECT_FALSE(s.apps().tile(IntegrationTool::codex)->isSelected());
    EXPECT_EQ(s.commands(), QStringList {"vorn launch vibe"});
    choose(s.panel()->modelChoice(), "Qwen3-8B");
    // Checked without waiting for the server: the command is built from the edited value, not from
    // the saved one.
    EXPECT_EQ(s.commands(), QStringList {"vorn launch vibe --model 'Qwen3-8B'"}) << "the command follows at once";

    // A second click on the selected tile closes its panel. The save begun by the picker must
    // survive that, which is why its request is awaited only after the panel has gone.
    s.apps().tile(IntegrationTool::vibe)->click();
    EXPECT_FALSE(s.apps().selected());
    EXPECT_FALSE(s.panel());
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 2; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"integrations_vibe_model", "Qwen3-8B"}}));
}

TEST(IntegrationsScreen, TheCopiedCommandIsTheOneShown)
{
    Shown s;
    s.apps().tile(IntegrationTool::openclaw)->click();
    // Choosing the profile changes the command, so the clipboard check below would catch a button
    // that copies the text from before the change.
    choose(s.panel()->profileChoice(), "full");
    const auto blocks = s.apps().detail()->findChildren<IntegrationsCommandBlock*>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first()->command(), "vorn launch openclaw --tools-profile full");
    QTest::mouseClick(blocks.first()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "vorn launch openclaw --tools-profile full");
    EXPECT_TRUE(blocks.first()->copyButton()->isCopied());
}

TEST(IntegrationsScreen, TheGridFitsAsManyColumnsAsTheWidthHolds)
{
    // With tiles at least 108 wide and gaps of 8, n columns need 108n + 8(n − 1): two need 224, so
    // 223 still gives one, and seven need 804, so 803 gives six. A width below a single tile, such
    // as 60, still gives one column rather than none.
    const TileGrid grid({108, 140, 8, 5});
    const struct {
        int width;
        int columns;
    } cases[] = {{60, 1}, {108, 1}, {223, 1}, {224, 2}, {803, 6}, {804, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.columnsFor(c.width), c.columns) << c.width;
}

TEST(IntegrationsScreen, AFailedSaveShowsItsMessageInTheFooter)
{
    Shown s;
    EXPECT_FALSE(s.screen.footer());
    // The detail text in the failing reply is what the footer has to pass on to the user.
    s.server.setFaults({{"POST /admin/api/global-settings", QJsonObject {{"status", 500}, {"body", QJsonObject {{"detail", "Disk full"}}}}}});
    s.apps().tile(IntegrationTool::pi)->click();
    choose(s.panel()->modelChoice(), "Qwen3-8B");
    ASSERT_TRUE(waitUntil([&] { return s.screen.footer() != nullptr; }));
    const auto* footer = qobject_cast<FooterBar*>(s.screen.footer());
    ASSERT_TRUE(footer && footer->errorText());
    EXPECT_TRUE(footer->errorText()->text().contains("Disk full")) << footer->errorText()->text().toStdString();
    // The failed save does not roll the model back: the picker keeps what the user chose.
    EXPECT_EQ(s.screen.viewModel().values().piModel, "Qwen3-8B");
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-error-") + look.name);
    }
}

TEST(IntegrationsScreen, Renders)
{
    const struct {
        const char* name;
        std::optional<IntegrationTool> tool;
    } panels[] = {
        {"none", std::nullopt},
        {"codex", IntegrationTool::codex},
        {"openclaw", IntegrationTool::openclaw},
        {"vibe", IntegrationTool::vibe},
    };
    Shown s;
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        for (const auto& p : panels) {
            // toggle() on the selected tool closes it, so it is called only when the selection
            // differs. For the "none" entry the tool to toggle is the one now open; the
            // dereference holds because the selection differs from nullopt and so has a value.
            if (s.apps().selected() != p.tool)
                s.apps().toggle(p.tool ? *p.tool : *s.apps().selected());
            ASSERT_EQ(s.apps().selected(), p.tool);
            s.render(QStringLiteral("integrations-") + p.name + "-" + look.name);
        }
        // Ends each look with no tile selected, so the next one starts from the same state as the
        // first.
        if (s.apps().selected())
            s.apps().toggle(*s.apps().selected());
    }
    s.apps().toggle(IntegrationTool::copilot);
    s.screen.resize(420, 720);
    s.render(QStringLiteral("integrations-narrow"));
}

TEST(IntegrationsScreen, TheClaudePanelFollowsItsModeAndDesktopSwitch)
{
    Shown s;
    s.apps().tile(IntegrationTool::claude)->click();
    // Fetched on each call because the panel may be rebuilt when the mode changes.
    auto panel = [&] { return qobject_cast<IntegrationsClaudePanel*>(s.apps().detail()); };
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->modeChoice()->selection().toString(), "cloud");
    EXPECT_FALSE(panel()->desktopSwitch());
    EXPECT_EQ(s.commands().first(), "vorn launch claude");
    // In cloud mode the recipe removes the variable from the environment, where local mode sets it
    // to this server's address, as checked further down.
    EXPECT_TRUE(s.commands().last().startsWith("env -u ANTHROPIC_BASE_URL"));
    EXPECT_TRUE(panel()->recipeBlock()->findChild<CopyIconButton*>());
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-claude-cloud-") + look.name);
    }

    // The mode is changed through the view model instead of a click. The panel is expected to show
    // the desktop switch at once, before any wait for the server, so the next assertion runs
    // without an event loop in between.
    s.screen.viewModel().choose(IntegrationsScreenVM::Field::claudeMode, &IntegrationsScreenVM::Values::claudeMode,
                                QStringLiteral("local"), s.services.client());
    ASSERT_TRUE(panel() && panel()->desktopSwitch());
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 1; }));
    EXPECT_EQ(s.posts().first(), (QJsonObject {{"claude_code_mode", "local"}}));
    EXPECT_EQ(s.apps().detail()->findChildren<Popup*>().size(), 3) << "one picker per tier";
    panel()->desktopSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return s.posts().size() == 2; }));
    EXPECT_EQ(s.posts().last(), (QJsonObject {{"claude_code_desktop_enabled", true}}));
    // Turning the desktop switch on adds its launch command at the end, so the recipe that was
    // last in cloud mode is now at index 1.
    EXPECT_EQ(s.commands().last(), "vorn launch claude_desktop");
    EXPECT_TRUE(s.commands()[1].startsWith("ANTHROPIC_BASE_URL='http://127.0.0.1:"));

    QTest::mouseClick(panel()->recipeBlock()->copyButton(), Qt::LeftButton);
    // The recipe is not copied within the click itself, so the clipboard may be read only once the
    // button reports it.
    ASSERT_TRUE(waitUntil([&] { return panel()->recipeBlock()->copyButton()->isCopied(); }));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    // The server here has no API key, so the copied text equals the recipe built with an empty
    // one.
    EXPECT_EQ(copied->text(), s.screen.viewModel().claudeEnvRecipe(QString()));
    // Clipboard managers that honour this hint keep the text out of their history, which matters
    // because the recipe can carry the API key.
    EXPECT_EQ(copied->data("x-kde-passwordManagerHint"), "secret");
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-claude-local-") + look.name);
    }
}

TEST(IntegrationsScreen, TheToolServerPathAppliesOnlyARealChange)
{
    Shown s;
    IntegrationsMCPSection& mcp = *s.screen.mcp();
    QLineEdit* field = mcp.pathInput()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    // Replaces the text with key events, as a user would, so that the field's edit signals fire
    // and the Apply button is updated along the way.
    const auto type = [&](const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    };
    EXPECT_FALSE(mcp.applyButton()->isEnabled());
    type(QStringLiteral("  "));
    EXPECT_FALSE(mcp.applyButton()->isEnabled()) << "blanks alone change nothing";
    // The comparison and the request both use the trimmed text: " /srv/mcp.json " differs from the
    // empty stored path, and is sent without its blanks.
    type(QStringLiteral(" /srv/mcp.json "));
    EXPECT_TRUE(mcp.applyButton()->isEnabled());
    mcp.applyButton()->click();
    // The button goes off once the stored path equals the trimmed text, which marks the end of the
    // save even though the field still shows the blanks.
    ASSERT_TRUE(waitUntil([&] { return !mcp.applyButton()->isEnabled(); }));
    EXPECT_EQ(s.posts(), (QList<QJsonObject> {QJsonObject {{"mcp_config", "/srv/mcp.json"}}}));
    EXPECT_EQ(mcp.pathInput()->text(), " /srv/mcp.json ") << "the field keeps the text as typed";
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        s.render(QStringLiteral("integrations-mcp-") + look.name);
    }
}
