#pragma once

#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include <QWidget>

// The first row of a tool panel: the tool's icon and its name.
class IntegrationsPanelHead : public QWidget {
    Q_OBJECT

public:
    explicit IntegrationsPanelHead(IntegrationTool tool, QWidget* parent = nullptr);
};
