#pragma once

#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include <QWidget>

// A tool's square icon: its mark on a white tile (a near-black one in a dark
// appearance) with rounded corners and a hairline border.
class IntegrationsIcon : public QWidget {
    Q_OBJECT

public:
    IntegrationsIcon(IntegrationTool tool, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IntegrationTool tool;
};
