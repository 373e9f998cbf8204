/*
 * Sets a tool's icon and its title side by side, centred on each other vertically, with a stretch
 * after them that keeps both at the leading edge when the panel is wider.
 */
#include "AppView/Screens/Integrations/IntegrationsPanelHead.h"

#include "AppView/Screens/Integrations/IntegrationsIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

IntegrationsPanelHead::IntegrationsPanelHead(IntegrationTool tool, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IntegrationsIcon(tool, 28), 0, Qt::AlignVCenter);
    row->addWidget(new ThemeText(IntegrationTools::title(tool), themeFont(13, QFont::DemiBold),
                                 themeColor(&VORNTheme::text)),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
}
