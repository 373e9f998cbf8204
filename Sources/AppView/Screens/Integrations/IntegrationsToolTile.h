#pragma once

#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include <QAbstractButton>

// One tile of the tool grid: the tool's icon over its name (two lines always
// reserved), on the selection fill with an accent outline when selected.
class IntegrationsIcon;

class IntegrationsToolTile : public QAbstractButton {
    Q_OBJECT

public:
    IntegrationsToolTile(IntegrationTool tool, bool isSelected, QWidget* parent = nullptr);

    IntegrationTool tool() const { return shown; }
    bool isSelected() const { return selected; }
    void setSelected(bool isSelected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    IntegrationTool shown;
    bool selected;
    bool keyboardFocus = false;
    IntegrationsIcon* icon;
};
