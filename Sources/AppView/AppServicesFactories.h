#pragma once

#include <QObject>

#include <functional>
#include <memory>

class AccuracyBenchScreenVM;
class AskAIControlling;
class ContextBenchScreenVM;
class ModelsScreenVM;
class PresetBundleStore;
class ThroughputBenchScreenVM;
class UpdateControlling;

// How AppServices creates the long-lived members whose areas plug themselves
// in: each area sets its line in standard(). A member without a factory stays
// empty (its accessor answers null). The view models and the store are created
// as children of `parent`, so they live exactly as long as AppServices.
struct AppServicesFactories {
    std::function<ModelsScreenVM*(QObject* parent)> models;
    std::function<PresetBundleStore*(QObject* parent)> presetBundle;
    std::function<ThroughputBenchScreenVM*(QObject* parent)> throughputBench;
    std::function<AccuracyBenchScreenVM*(QObject* parent)> accuracyBench;
    std::function<ContextBenchScreenVM*(QObject* parent)> contextBench;
    // Loads the Ask AI preferences ("ask-ai.json") and builds the controller.
    std::function<std::unique_ptr<AskAIControlling>()> askAI;
    // Reads the update preferences ("update-prefs.json") and builds the update controller.
    std::function<std::unique_ptr<UpdateControlling>()> updates;

    // The factories of the application.
    static AppServicesFactories standard();
};
