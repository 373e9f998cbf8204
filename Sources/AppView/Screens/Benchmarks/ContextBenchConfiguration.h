#pragma once

#include <QWidget>

#include <functional>

class ContextBenchScreenVM;
class GPUPowerBenchNotice;
class Popup;
class QVBoxLayout;
class SectionHeader;
class Segmented;
class VORNButton;

// The run form of the Context benchmark screen: the model, the GPU power
// note, the largest context to test, the long-prompt handling (saved at
// once), the warning and Start or Cancel. The model picker stays open during
// a run; the other controls are locked.
class ContextBenchConfiguration : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> run;
        std::function<void()> cancel;
        std::function<void(const QString&)> choosePriority;
    };

    ContextBenchConfiguration(ContextBenchScreenVM& vm, Actions actions, QWidget* parent = nullptr);

    // Shows the view model's models, choices and run state.
    void refresh();
    Popup* modelPopup() const { return models; }
    Segmented* targetControl() const { return targets; }
    Segmented* priorityControl() const { return priority; }
    VORNButton* actionButton() const { return action; }

private:
    void rebuildModels();
    void rebuildTargets();

    ContextBenchScreenVM& vm;
    Actions actions;
    SectionHeader* header;
    QVBoxLayout* modelSlot;
    Popup* models = nullptr;
    QList<QVariant> modelValues;
    GPUPowerBenchNotice* powerNotice;
    QVBoxLayout* targetSlot;
    Segmented* targets = nullptr;
    QList<qint64> targetValues;
    Segmented* priority;
    VORNButton* action;
};
