#pragma once

#include <QWidget>

#include <memory>

class ModelSettingsScreenVM;
class QAction;
class QMenu;
class Spinner;
class VORNButton;
class VORNClient;

// The settings-actions menu of a model's settings: apply the optimal settings,
// apply a pasted recipe, reset to the defaults. Disabled, with a spinner beside
// it, while one of these runs.
class SnapshotMenu : public QWidget {
    Q_OBJECT
public:
    SnapshotMenu(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    VORNButton* button() const { return trigger; }
    QMenu* menu() const { return items; }
    QAction* optimalAction() const { return optimal; }
    QAction* recipeAction() const { return recipe; }
    QAction* resetAction() const { return reset; }
    Spinner* spinner() const { return busy; }

private:
    void refresh();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    Spinner* busy;
    VORNButton* trigger;
    QMenu* items;
    QAction* optimal;
    QAction* recipe;
    QAction* reset;
};
