/*
 * Builds the panel for Claude from the view model's values as they are at construction: the launch
 * command, the mode switch, the setup recipe and, in local mode, the model pickers and the desktop
 * switch. Nothing here updates the rows afterwards. A choice goes to the view model through
 * choose, and the Applications section builds a new panel when the values it shows have changed.
 */
#include "AppView/Screens/Integrations/IntegrationsClaudePanel.h"

#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Integrations/IntegrationsPanelHead.h"
#include "AppView/Utils/IntegrationsText.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/Segmented.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using Field = IntegrationsScreenVM::Field;
using V = IntegrationsScreenVM::Values;
constexpr int pickerWidth = 220;

}

IntegrationsClaudePanel::IntegrationsClaudePanel(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent)
    : QWidget(parent)
{
    const V& values = vm.values();
    // Decides which rows exist at all: the tier pickers and the desktop rows are built only for
    // this mode.
    const bool local = values.claudeMode == QLatin1String("local");
    const QString prefix = vm.cliCommandPrefix();
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new FreeRow(false, 10, new IntegrationsPanelHead(IntegrationTool::claude)));
    rows->addWidget(new FreeRow(false, 10, new IntegrationsCommandBlock(
                                               IntegrationsText::launchCommand(prefix, "claude"), {}, std::nullopt)));

    // The first string of each pair is the stored value, the one compared with the mode elsewhere
    // in this constructor; only the second is translated.
    mode = new Segmented(values.claudeMode, QString(),
                         {{QStringLiteral("cloud"), localized("integrations.claude.mode.cloud", "Cloud")},
                          {QStringLiteral("local"), localized("integrations.claude.mode.local", "Local")}},
                         [&vm, &client](const QVariant& value) {
                             // The field and the member pointer have to name the same setting,
                             // here and in the other calls of choose.
                             vm.choose(Field::claudeMode, &V::claudeMode, value.toString(), client);
                         });
    // Named, so the switch of the panel built after a choice is known for the same one.
    mode->setAccessibleName(localized("integrations.claude.mode", "Mode"));
    rows->addWidget(new Row(mode->accessibleName(), std::nullopt, std::nullopt, false, mode));

    if (local) {
        // Each entry ties a label to its field and to the member that holds its model, so one loop
        // can build the three pickers and a mismatch would show up in a single place.
        const struct {
            QString label;
            std::optional<QString> sublabel;
            Field field;
            QString V::*model;
        } tiers[] = {
            {localized("integrations.claude.opus", "Opus tier"), std::nullopt, Field::opusModel, &V::opusModel},
            {localized("integrations.claude.sonnet", "Sonnet tier"), std::nullopt, Field::sonnetModel, &V::sonnetModel},
            {localized("integrations.claude.haiku", "Haiku tier"),
             localized("integrations.claude.haiku.sub", "Used for background tasks and tool calls"), Field::haikuModel,
             &V::haikuModel},
        };
        for (const auto& tier : tiers) {
            // The field and the member pointer are captured by value because the table is gone
            // when this block ends, while the picker's handler runs later.
            auto* picker = new Popup(values.*tier.model, tier.label, vm.modelOptions(),
                                     [&vm, &client, field = tier.field, model = tier.model](const QVariant& value) {
                                         vm.choose(field, model, value.toString(), client);
                                     },
                                     pickerWidth);
            rows->addWidget(new Row(tier.label, tier.sublabel, std::nullopt, false, picker));
        }
    }

    // The key is shown masked; the copy fetches it, and only then.
    QPointer<IntegrationsScreenVM> model = &vm;
    // The block displays one text and copies another, fetched when the copy is asked for. The view
    // model is held by a guarded pointer, so a copy started after it is gone ends in the exception
    // instead of reaching a deleted object.
    recipe = new IntegrationsCommandBlock(vm.displayedClaudeRecipe(), [model, &client]() -> QCoro::Task<QString> {
        if (!model)
            throw std::runtime_error("the Integrations screen is closed");
        // The captures live in the lambda and not in the coroutine's frame. They are read here,
        // before the first suspension, and code added after the co_await should not use them.
        auto copying = model->copiedClaudeRecipe(client);
        co_return co_await copying;
    }, std::nullopt);
    recipe->copyButton()->setSecret(true);
    // Joins the recipe and its explanation in one widget, so that both sit in a single row.
    auto* recipeStack = new QWidget;
    auto* stack = new QVBoxLayout(recipeStack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(recipe);
    stack->addWidget(new ThemeText(
        values.claudeMode == QLatin1String("cloud")
            ? localized("integrations.setup.advanced.cloud",
                        "Resets Anthropic env vars so the real `claude` binary talks to the cloud.")
            : localized("integrations.setup.advanced.local", "Points the real `claude` binary at your local Vorn server."),
        themeFont(11), themeColor(&VORNTheme::textTertiary)));
    // Marked as the last row unless the mode is local, where the desktop switch follows.
    rows->addWidget(new FreeRow(!local, 10, recipeStack));

    if (local) {
        const QString desktopTitle = localized("integrations.claude.desktop", "Claude Desktop");
        desktop = new RowSwitch(values.desktopEnabled, [&vm, &client](bool on) {
            vm.choose(Field::desktopEnabled, &V::desktopEnabled, on, client);
        });
        desktop->setAccessibleName(desktopTitle);
        // The switch row is the last one only while the switch is off; when it is on, the launch
        // command below takes that place.
        rows->addWidget(new Row(desktopTitle,
                                localized("integrations.claude.desktop.sub",
                                          "Expose claude-opus / claude-sonnet / claude-haiku as aliases of the tier models"),
                                std::nullopt, !values.desktopEnabled, desktop));
        // The section's detailKey includes this flag, so its next refreshDetail after a change
        // builds a panel with or without this row.
        if (values.desktopEnabled)
            rows->addWidget(new FreeRow(true, 10, new IntegrationsCommandBlock(
                                                      IntegrationsText::launchCommand(prefix, "claude_desktop"), {},
                                                      desktopTitle)));
    }
}
