/*
 * Fills in the application's standard factories, each a lambda that builds its object when
 * AppServices calls it, so standard() itself constructs none of them. A caller can replace an
 * entry before passing the set on, as main does to give the Ask AI controller its panels.
 */
#include "AppView/AppServicesFactories.h"

#include "AppView/AskAIControlling.h"
#include "AskAI/AskAIController.h"
#include "AppView/Utils/PresetBundleStore.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ContextBenchScreenVM.h"
#include "AppView/ViewModels/Models/ModelsScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "Shared/TestHarness.h"
#include "Updater/UpdateController.h"

#include <QTimer>

AppServicesFactories AppServicesFactories::standard()
{
    AppServicesFactories factories;
    // One line per member, added by its area.
    factories.models = [](QObject* parent) { return new ModelsScreenVM(parent); };
    factories.accuracyBench = [](QObject* parent) { return new AccuracyBenchScreenVM(parent); };
    factories.throughputBench = [](QObject* parent) { return new ThroughputBenchScreenVM(parent); };
    factories.contextBench = [](QObject* parent) { return new ContextBenchScreenVM(parent); };
    factories.presetBundle = [](QObject* parent) { return new PresetBundleStore(parent); };
    factories.askAI = [] { return std::unique_ptr<AskAIControlling>(AskAIController::standard()); };
    // The timer's raw pointer stays valid when the controller moves into the returned pointer, as
    // only the owner changes. The controller is also the timer's context, so if it is destroyed
    // before the event loop turns, the call is dropped.
    factories.updates = [] {
        auto controller = std::make_unique<UpdateController>(UpdateController::standardOptions());
        // Its launch housekeeping runs once launching has had its first turn, never under the test harness.
        QTimer::singleShot(0, controller.get(), [updates = controller.get()] {
            if (!TestHarness::isActive())
                updates->startAutomaticChecks();
        });
        return std::unique_ptr<UpdateControlling>(std::move(controller));
    };
    return factories;
}
