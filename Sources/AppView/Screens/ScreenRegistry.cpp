/*
 * Turns a screen identity into a new widget by scanning a constant table of factories. A row
 * builds either a real screen from the context's services or a placeholder for its section, and
 * three rows choose between the two at call time. A screen that matches no row still gets a
 * placeholder, so makeScreen has a widget to return for any input.
 */
#include "AppView/Screens/ScreenRegistry.h"

#include "AppView/Screens/AccuracyBenchScreen.h"
#include "AppView/Screens/DownloadsScreen.h"
#include "AppView/Screens/IntegrationsScreen.h"
#include "AppView/Screens/LogsScreen.h"
#include "AppView/Screens/ModelsScreen.h"
#include "AppView/Screens/PlaceholderScreen.h"
#include "AppView/Screens/ServerScreen.h"
#include "AppView/Screens/ThroughputBenchScreen.h"
#include "AppView/AppServices.h"

#include <functional>

namespace {

using ScreenFactory = std::function<QWidget*(const ScreenContext&)>;

struct Registration {
    AppViewVM::Screen screen;
    ScreenFactory make;
};

ScreenFactory placeholder(AppSection section)
{
    // The section is captured by value because the factory stays in the table long after this call
    // has returned.
    return [section](const ScreenContext&) { return new PlaceholderScreen(section); };
}

using S = AppSection;

// One line per screen.
const Registration registrations[] = {
    {{S::server, false}, [](const ScreenContext& context) { return new ServerScreen(context.services); }},
    {{S::status, false}, placeholder(S::status)},
    {{S::appearance, false}, placeholder(S::appearance)},
    {{S::network, false}, placeholder(S::network)},
    {{S::performance, false}, placeholder(S::performance)},
    {{S::askAI, false}, placeholder(S::askAI)},
    {{S::logs, false}, [](const ScreenContext& context) { return new LogsScreen(context.services); }},
    {{S::models, false}, [](const ScreenContext& context) -> QWidget* {
         // The branches return different widget types, so the lambda has to state its return type.
         // The pointer is tested on each call, and null leads to the placeholder.
         if (ModelsScreenVM* models = context.services.models())
             return new ModelsScreen(context.services, *models);
         return new PlaceholderScreen(S::models);
     }},
    {{S::models, true}, placeholder(S::models)},
    {{S::downloads, false}, [](const ScreenContext& context) { return new DownloadsScreen(context.services); }},
    {{S::integrations, false}, [](const ScreenContext& context) { return new IntegrationsScreen(context.services); }},
    {{S::quantization, false}, placeholder(S::quantization)},
    {{S::throughputBench, false}, [](const ScreenContext& context) -> QWidget* {
         if (ThroughputBenchScreenVM* bench = context.services.throughputBench())
             return new ThroughputBenchScreen(context.services, *bench);
         return new PlaceholderScreen(S::throughputBench);
     }},
    {{S::accuracyBench, false}, [](const ScreenContext& context) -> QWidget* {
         if (AccuracyBenchScreenVM* bench = context.services.accuracyBench())
             return new AccuracyBenchScreen(context.services, *bench);
         return new PlaceholderScreen(S::accuracyBench);
     }},
    {{S::contextBench, false}, placeholder(S::contextBench)},
    {{S::security, false}, placeholder(S::security)},
    {{S::about, false}, placeholder(S::about)},
};

}

namespace ScreenRegistry {

// No parent is passed to the new widget here, so the caller has to place it or delete it.
QWidget* makeScreen(const AppViewVM::Screen& screen, const ScreenContext& context)
{
    // The first match wins, so a second row for the same screen would never be reached.
    for (const Registration& registration : registrations) {
        if (registration.screen == screen)
            return registration.make(context);
    }
    return new PlaceholderScreen(screen.section);
}

}
