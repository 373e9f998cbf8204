/*
 * Builds a tool's panel in one pass from the description that the view model's toolPanel()
 * returns: head, model picker, an optional profile picker, then the launch commands. The pickers
 * write back through vm.choose(), which gets the field to save together with the member that holds
 * its value. Nothing here listens to the view model, so a later change of its values does not
 * reach a panel that already exists.
 */
#include "AppView/Screens/Integrations/IntegrationsToolPanel.h"

#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Screens/Integrations/IntegrationsPanelHead.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"

#include <QVBoxLayout>

namespace {

using V = IntegrationsScreenVM::Values;
constexpr int pickerWidth = 220;

}

IntegrationsToolPanel::IntegrationsToolPanel(IntegrationsScreenVM& vm, IntegrationTool tool, VORNClient& client,
                                             QWidget* parent)
    : QWidget(parent)
{
    const IntegrationsScreenVM::ToolPanel panel = vm.toolPanel(tool);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new FreeRow(false, 10, new IntegrationsPanelHead(tool)));

    const QString modelTitle = localized("integrations.panel.model", "Default model");
    // The panel description names the tool's model setting by a pointer to member, so one picker
    // serves any tool. The callback copies that description, since the local one ends with the
    // constructor, but refers to the view model and the client, which must outlive the popup.
    model = new Popup(vm.values().*panel.model, modelTitle, vm.modelOptions(),
                      [&vm, &client, panel](const QVariant& value) {
                          vm.choose(panel.field, panel.model, value.toString(), client);
                      },
                      pickerWidth);
    rows->addWidget(new Row(modelTitle, std::nullopt, std::nullopt, false, model));

    // Without a tools profile the member stays null, so callers of profileChoice() have to check
    // for that.
    if (panel.hasToolsProfile) {
        const QString profileTitle = localized("integrations.openclaw.profile_label", "Tools profile");
        profile = new Popup(vm.values().openclawToolsProfile, profileTitle, IntegrationsScreenVM::toolsProfileOptions(),
                            [&vm, &client](const QVariant& value) {
                                vm.choose(IntegrationsScreenVM::Field::openclawToolsProfile,
                                          &V::openclawToolsProfile, value.toString(), client);
                            },
                            pickerWidth);
        rows->addWidget(new Row(profileTitle,
                                localized("integrations.openclaw.profile_sub",
                                          "Built-in MCP tools the OpenClaw launcher exposes"),
                                std::nullopt, false, profile));
    }
    // The flag passed to FreeRow is true for the last command alone: with two commands, row 0 gets
    // false and row 1 gets true. With no commands the loop adds nothing.
    for (int i = 0; i < panel.commands.size(); ++i) {
        const LauncherCommand& command = panel.commands[i];
        rows->addWidget(new FreeRow(i == panel.commands.size() - 1, 10,
                                    new IntegrationsCommandBlock(command.command, {}, command.caption)));
    }
}
