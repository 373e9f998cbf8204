#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AccelerationSection;
class ModelSettingsScreenVM;
class PrefillAcceleratorGroup;
class VORNClient;

// The acceleration page: the acceleration section and, below it while the
// server offers a prefill helper for the model, the prefill accelerator group.
class AccelerationPage : public QWidget {
    Q_OBJECT
public:
    AccelerationPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, std::function<void()> openCluster,
                     QWidget* parent = nullptr);

    AccelerationSection* section() const { return accelerators; }
    PrefillAcceleratorGroup* prefillGroup() const { return prefill; }

private:
    AccelerationSection* accelerators;
    PrefillAcceleratorGroup* prefill;
};
