#pragma once

#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include <QWidget>

class IntegrationsScreenVM;
class Popup;
class VORNClient;

// The panel of a selected coding tool: its head, the default-model picker,
// OpenClaw's tools-profile picker, and a command block per launch command.
// Built from the view model as it is; the section builds a new one when what
// it shows changes.
class IntegrationsToolPanel : public QWidget {
    Q_OBJECT

public:
    IntegrationsToolPanel(IntegrationsScreenVM& vm, IntegrationTool tool, VORNClient& client,
                          QWidget* parent = nullptr);

    Popup* modelChoice() const { return model; }
    Popup* profileChoice() const { return profile; }

private:
    Popup* model = nullptr;
    Popup* profile = nullptr;
};
