/*
 * Stacks the acceleration section above the prefill accelerator group in one column and keeps the
 * group's visibility in step with the view model, once at construction and again on its change
 * signal.
 */
#include "AppView/Screens/ModelSettings/AccelerationPage.h"

#include "AppView/Screens/ModelSettings/AccelerationSection.h"
#include "AppView/Screens/ModelSettings/PrefillAcceleratorGroup.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include <QVBoxLayout>

AccelerationPage::AccelerationPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
                                   std::function<void()> openCluster, QWidget* parent)
    : QWidget(parent)
    , accelerators(new AccelerationSection(vm, client))
    , prefill(new PrefillAcceleratorGroup(vm, client, std::move(openCluster)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(accelerators);
    column->addWidget(prefill);
    // Hidden, the group also stops reading the helper's status.
    prefill->setVisible(vm.prefillHelperSupported());
    // With the group as context object, Qt drops this connection when the group is destroyed, so
    // the handler cannot reach a deleted widget. Changes of other properties are ignored.
    connect(&vm, &ModelSettingsScreenVM::valueChanged, prefill, [this, &vm](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::prefillHelperSupported)
            prefill->setVisible(vm.prefillHelperSupported());
    });
}
