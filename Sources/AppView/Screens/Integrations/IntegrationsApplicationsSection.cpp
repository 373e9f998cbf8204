#include "AppView/Screens/Integrations/IntegrationsApplicationsSection.h"

#include "AppView/Screens/Common/TileGrid.h"
#include "AppView/Screens/Integrations/IntegrationsClaudePanel.h"
#include "AppView/Screens/Integrations/IntegrationsToolPanel.h"
#include "AppView/Screens/Integrations/IntegrationsToolTile.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/FocusKeeper.h"
#include "Theme/SettleLayouts.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

IntegrationsApplicationsSection::IntegrationsApplicationsSection(IntegrationsScreenVM& vm, VORNClient& client,
                                                                 QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(client)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("integrations.section.applications", "Applications"),
                                        localized("integrations.section.applications.sub",
                                                  "Model and launcher command for each tool that talks to Vorn.")));
    grid = new TileGrid({108, 140, 8, 5});
    auto* detailHolder = new QWidget;
    detailSlot = new QVBoxLayout(detailHolder);
    detailSlot->setContentsMargins(0, 0, 0, 0);
    detailSlot->setSpacing(0);
    column->addWidget(new ListGroup({new FreeRow(false, 12, grid), detailHolder}));
    // Room kept below the group for a shorter panel, see keepRoomUnderPointer.
    column->addStretch(1);
    for (IntegrationTool tool : IntegrationTools::all()) {
        auto* tile = new IntegrationsToolTile(tool, false);
        connect(tile, &IntegrationsToolTile::clicked, this, [this, tool] { toggle(tool); });
        grid->addTile(tile);
        tiles.append(tile);
    }
    refreshDetail();
    new FocusKeeper(this);  // a choice in the detail builds a new panel under the keys
    connect(&vm, &IntegrationsScreenVM::changed, this, &IntegrationsApplicationsSection::refreshDetail);
}

void IntegrationsApplicationsSection::toggle(IntegrationTool tool)
{
    chosen = chosen == tool ? std::nullopt : std::optional(tool);
    refreshTiles();
    refreshDetail();
}

IntegrationsToolTile* IntegrationsApplicationsSection::tile(IntegrationTool tool) const
{
    return tiles.value(IntegrationTools::all().indexOf(tool));
}

void IntegrationsApplicationsSection::refreshTiles()
{
    for (IntegrationsToolTile* tile : tiles)
        tile->setSelected(chosen == tile->tool());
}

// What the detail shows; a new panel is built only when it differs.
QString IntegrationsApplicationsSection::detailKey() const
{
    if (!chosen)
        return {};
    if (*chosen == IntegrationTool::claude) {
        const IntegrationsScreenVM::Values& v = vm.values();
        QStringList parts {IntegrationTools::id(*chosen), v.claudeMode, v.opusModel, v.sonnetModel, v.haikuModel,
                           v.desktopEnabled ? QStringLiteral("desktop") : QString(), vm.cliCommandPrefix(),
                           vm.displayedClaudeRecipe()};
        parts << vm.availableModels();
        return parts.join(QChar(0x1f));
    }
    const IntegrationsScreenVM::ToolPanel panel = vm.toolPanel(*chosen);
    QStringList parts {IntegrationTools::id(*chosen), vm.values().*panel.model, vm.values().openclawToolsProfile};
    for (const LauncherCommand& command : panel.commands)
        parts << command.caption.value_or(QString()) << command.command;
    parts << vm.availableModels();
    return parts.join(QChar(0x1f));
}

void IntegrationsApplicationsSection::refreshDetail()
{
    const QString key = detailKey();
    if (shownDetail && key == shownKey)
        return;
    shownKey = key;
    const int shownHeight = height();
    if (shownDetail) {
        detailSlot->removeWidget(shownDetail);
        shownDetail->hide();
        // Later: the old panel may be inside the handler of its own picker.
        shownDetail->deleteLater();
    }
    if (chosen == IntegrationTool::claude) {
        shownDetail = new IntegrationsClaudePanel(vm, client);
    } else if (chosen) {
        shownDetail = new IntegrationsToolPanel(vm, *chosen, client);
    } else {
        auto* hint = new ThemeText(localized("integrations.applications.hint", "Pick a tool to see its launcher command."),
                                   themeFont(11.5), themeColor(&VORNTheme::textTertiary));
        shownDetail = new FreeRow(true, 8, hint);
    }
    detailSlot->addWidget(shownDetail);
    if (!isVisible())
        return;
    // Shown and laid out before the next frame: a panel shown later leaves
    // the page without it for a frame, and one laid out a level per round
    // draws the rows below its commands out of place for a few frames.
    shownDetail->show();
    keepRoomUnderPointer(shownHeight);
    settleLayouts(shownDetail, window());
}

// A panel shorter than the one it replaces (Local to Cloud) would shorten the
// page, and near its end the page would scroll back by the difference and
// move everything under the pointer. The section keeps its height, blank
// below the group, while the pointer is on the page, as the banner's room is,
// and gives it back once the pointer leaves the page.
void IntegrationsApplicationsSection::keepRoomUnderPointer(int shownHeight)
{
    QAbstractScrollArea* area = page();
    const bool pointed = area && area->rect().contains(area->mapFromGlobal(QCursor::pos()));
    setMinimumHeight(pointed ? std::max(minimumHeight(), shownHeight) : 0);
}

QAbstractScrollArea* IntegrationsApplicationsSection::page() const
{
    for (QWidget* above = parentWidget(); above; above = above->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above))
            return area;
    return nullptr;
}

bool IntegrationsApplicationsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Leave && watched == page())
        setMinimumHeight(0);
    return QWidget::eventFilter(watched, event);
}

void IntegrationsApplicationsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QAbstractScrollArea* area = page())
        area->installEventFilter(this);
}
