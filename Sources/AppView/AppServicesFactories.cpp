#include "AppView/AppServicesFactories.h"

#include "AppView/AskAIControlling.h"
#include "AppView/Utils/PresetBundleStore.h"
#include "AppView/ViewModels/AccuracyBenchScreenVM.h"
#include "AppView/ViewModels/ModelsScreenVM.h"
#include "AppView/ViewModels/ThroughputBenchScreenVM.h"

AppServicesFactories AppServicesFactories::standard()
{
    AppServicesFactories factories;
    // One line per member, added by its area.
    factories.models = [](QObject* parent) { return new ModelsScreenVM(parent); };
    factories.accuracyBench = [](QObject* parent) { return new AccuracyBenchScreenVM(parent); };
    factories.throughputBench = [](QObject* parent) { return new ThroughputBenchScreenVM(parent); };
    factories.presetBundle = [](QObject* parent) { return new PresetBundleStore(parent); };
    return factories;
}
