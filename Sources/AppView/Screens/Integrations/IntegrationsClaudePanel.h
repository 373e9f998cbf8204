#pragma once

#include <QWidget>

class IntegrationsCommandBlock;
class IntegrationsScreenVM;
class RowSwitch;
class Segmented;
class VORNClient;

// The Claude Code panel: the launch command, the mode (cloud or this
// server), in local mode the three tier models and the desktop switch, and
// the environment recipe, whose copy fetches the server's key only then.
// Built from the view model as it is; the section builds a new one when what
// it shows changes.
class IntegrationsClaudePanel : public QWidget {
    Q_OBJECT

public:
    IntegrationsClaudePanel(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    Segmented* modeChoice() const { return mode; }
    RowSwitch* desktopSwitch() const { return desktop; }
    IntegrationsCommandBlock* recipeBlock() const { return recipe; }

private:
    Segmented* mode = nullptr;
    RowSwitch* desktop = nullptr;
    IntegrationsCommandBlock* recipe = nullptr;
};
