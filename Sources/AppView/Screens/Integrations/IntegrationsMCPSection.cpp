/*
 * Lays out a single path field with an Apply button below it. Typing edits the view model's copy
 * of the path, and Apply saves that copy. The changed signal brings the view model's state back
 * through refresh(), which also decides whether Apply is enabled.
 */
#include "AppView/Screens/Integrations/IntegrationsMCPSection.h"

#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QVBoxLayout>

IntegrationsMCPSection::IntegrationsMCPSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("integrations.section.mcp", "MCP"),
                                        localized("integrations.section.mcp.sub",
                                                  "Path to an MCP server config file. Shared across all integration "
                                                  "launchers.")));
    TextInput::Options options;
    options.placeholder = QStringLiteral("/path/to/mcp.json");
    options.mono = true;
    options.width = 320;
    options.field = IntegrationsScreenVM::fieldKey(&IntegrationsScreenVM::Values::mcpConfigPath);
    // This callback and the one for Apply hold references to the view model and the client, so
    // both must outlive the section.
    path = new TextInput(vm.values().mcpConfigPath, options, [&vm](const QString& text) {
        vm.edit(&IntegrationsScreenVM::Values::mcpConfigPath, text);
    });
    column->addWidget(new ListGroup({new Row(localized("integrations.mcp.config_path", "Config Path"),
                                             localized("integrations.mcp.config_path.sub",
                                                       "Absolute path to an MCP config JSON. Leave blank to disable."),
                                             std::nullopt, true, path)}));
    apply = new VORNButton(localized("integrations.mcp.apply", "Apply"), {VORNButtonStyle::Kind::primary, {}},
                           [&vm, &client] { vm.save(IntegrationsScreenVM::Field::mcpConfig, client); });
    column->addWidget(new FooterBar(std::nullopt, std::nullopt, {apply}));
    // Sets Apply's first state; without it the button would keep its default until the first
    // change signal.
    refresh();
    connect(&vm, &IntegrationsScreenVM::changed, this, &IntegrationsMCPSection::refresh);
}

void IntegrationsMCPSection::refresh()
{
    // Writes only when the two differ, so a change signal that arrives while the user types does
    // not reset a field that already holds the same text. A path changed elsewhere still reaches
    // the field.
    if (path->text() != vm.values().mcpConfigPath)
        path->setText(vm.values().mcpConfigPath);
    apply->setEnabled(vm.hasPendingMCPChanges());
}
