/*
 * Turns a screen key, a section plus a flag, into a new widget. makeScreen walks the table and
 * calls the factory of the first entry with an equal key. Factories that depend on an optional
 * service check it first and give a placeholder when it is absent, and a key with no entry ends in
 * a placeholder too, so callers need no null check. No parent is passed to the widgets, so the
 * caller has to take ownership.
 */
#include "AppView/Screens/Common/ScreenRegistry.h"

#include "AppView/Screens/About/AboutScreen.h"
#include "AppView/Screens/Benchmarks/AccuracyBenchScreen.h"
#include "AppView/Screens/Appearance/AppearanceScreen.h"
#include "AppView/Screens/AskAISettings/AskAIScreen.h"
#include "AppView/Screens/AskAISettings/AskAIScreenParts.h"
#include "AppView/Screens/Benchmarks/ContextBenchScreen.h"
#include "AppView/Screens/Downloads/DownloadsScreen.h"
#include "AppView/Screens/Integrations/IntegrationsScreen.h"
#include "AppView/Screens/Logs/LogsScreen.h"
#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"
#include "AppView/Screens/Models/ModelsScreen.h"
#include "AppView/Screens/Network/NetworkScreen.h"
#include "AppView/Screens/Performance/PerformanceScreen.h"
#include "AppView/Screens/Common/PlaceholderScreen.h"
#include "AppView/Screens/Quantization/QuantizationScreen.h"
#include "AppView/Screens/Security/SecurityScreen.h"
#include "AppView/Screens/Server/ServerScreen.h"
#include "AppView/Screens/Status/StatusScreen.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchScreen.h"
#include "AppView/AppServices.h"
#include "AskAI/AskAIController.h"

#include <functional>

namespace {

using ScreenFactory = std::function<QWidget*(const ScreenContext&)>;

// One table entry. The factories capture nothing and take all they need from the context at the
// time of the call, which is why the table can be built before any service exists.
struct Registration {
    // The key, compared as a whole: models appears twice, with false for the list and with true
    // for the settings of one model.
    AppViewVM::Screen screen;
    // Called only on a match, so building one screen leaves the others unbuilt.
    ScreenFactory make;
};

using S = AppSection;

// One line per screen.
const Registration registrations[] = {
    {{S::server, false}, [](const ScreenContext& context) { return new ServerScreen(context.services); }},
    {{S::status, false}, [](const ScreenContext& context) { return new StatusScreen(context.services); }},
    {{S::appearance, false}, [](const ScreenContext& context) { return new AppearanceScreen(context.services); }},
    {{S::network, false}, [](const ScreenContext& context) { return new NetworkScreen(context.services); }},
    {{S::performance, false}, [](const ScreenContext& context) { return new PerformanceScreen(context.services); }},
    {{S::askAI, false}, [](const ScreenContext& context) -> QWidget* {
         // The cast gives null both when there is no service and when it is of another type than
         // the controller; either way the placeholder is shown. The return type is spelled out
         // because the two branches return different pointer types, which a lambda cannot deduce.
         if (auto* controller = dynamic_cast<AskAIController*>(context.services.askAI()))
             return new AskAIScreen(context.services, *controller, &controller->talk(), AskAIScreenParts::standard());
         return new PlaceholderScreen(S::askAI);
     }},
    {{S::logs, false}, [](const ScreenContext& context) { return new LogsScreen(context.services); }},
    {{S::models, false}, [](const ScreenContext& context) -> QWidget* {
         // The view model belongs to the services and may be absent; the screen takes a reference,
         // so the check has to come first.
         if (ModelsScreenVM* models = context.services.models())
             return new ModelsScreen(context.services, *models);
         return new PlaceholderScreen(S::models);
     }},
    {{S::models, true}, [](const ScreenContext& context) { return new ModelSettingsScreen(context.services, context.modelID); }},
    {{S::downloads, false}, [](const ScreenContext& context) { return new DownloadsScreen(context.services); }},
    {{S::quantization, false}, [](const ScreenContext& context) { return new QuantizationScreen(context.services); }},
    {{S::integrations, false}, [](const ScreenContext& context) { return new IntegrationsScreen(context.services); }},
    {{S::throughputBench, false}, [](const ScreenContext& context) -> QWidget* {
         // The three bench screens follow the same pattern as the models list: a view model from
         // the services, or a placeholder for the section.
         if (ThroughputBenchScreenVM* bench = context.services.throughputBench())
             return new ThroughputBenchScreen(context.services, *bench);
         return new PlaceholderScreen(S::throughputBench);
     }},
    {{S::accuracyBench, false}, [](const ScreenContext& context) -> QWidget* {
         if (AccuracyBenchScreenVM* bench = context.services.accuracyBench())
             return new AccuracyBenchScreen(context.services, *bench);
         return new PlaceholderScreen(S::accuracyBench);
     }},
    {{S::contextBench, false}, [](const ScreenContext& context) -> QWidget* {
         if (ContextBenchScreenVM* bench = context.services.contextBench())
             return new ContextBenchScreen(context.services, *bench);
         return new PlaceholderScreen(S::contextBench);
     }},
    {{S::security, false}, [](const ScreenContext& context) { return new SecurityScreen(context.services); }},
    {{S::about, false}, [](const ScreenContext&) { return new AboutScreen; }},
};

}

namespace ScreenRegistry {

// An entry that repeats an earlier key would never be reached, as the search stops at the first
// match. The open model's id in the context matters only to the entry for one model's settings.
QWidget* makeScreen(const AppViewVM::Screen& screen, const ScreenContext& context)
{
    for (const Registration& registration : registrations) {
        if (registration.screen == screen)
            return registration.make(context);
    }
    // Reached, for example, by the server section with the flag set to true, since the table holds
    // it only with false.
    return new PlaceholderScreen(screen.section);
}

}
