#pragma once

#include "AppView/ViewModels/Integrations/IntegrationTool.h"

#include <QWidget>

#include <optional>

class IntegrationsScreenVM;
class TileGrid;
class IntegrationsToolTile;
class QAbstractScrollArea;
class QVBoxLayout;
class VORNClient;

// The Applications section: a grid of the coding tools and, under it, the
// panel of the selected one (or a hint while none is). A click selects a
// tile; a click on the selected tile clears the selection.
class IntegrationsApplicationsSection : public QWidget {
    Q_OBJECT

public:
    IntegrationsApplicationsSection(IntegrationsScreenVM& vm, VORNClient& client, QWidget* parent = nullptr);

    std::optional<IntegrationTool> selected() const { return chosen; }
    void toggle(IntegrationTool tool);
    IntegrationsToolTile* tile(IntegrationTool tool) const;
    // The panel or the hint row, whichever is shown.
    QWidget* detail() const { return shownDetail; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTiles();
    void refreshDetail();
    QString detailKey() const;
    void keepRoomUnderPointer(int shownHeight);
    QAbstractScrollArea* page() const;

    IntegrationsScreenVM& vm;
    VORNClient& client;
    std::optional<IntegrationTool> chosen;
    TileGrid* grid = nullptr;
    QList<IntegrationsToolTile*> tiles;
    QVBoxLayout* detailSlot = nullptr;
    QWidget* shownDetail = nullptr;
    QString shownKey;
};
