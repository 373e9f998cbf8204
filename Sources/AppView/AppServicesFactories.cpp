#include "AppView/AppServicesFactories.h"

#include "AppView/AskAIControlling.h"

AppServicesFactories AppServicesFactories::standard()
{
    AppServicesFactories factories;
    // One line per member, added by its area, e.g.
    //   factories.models = [](QObject* parent) { return new ModelsScreenVM(parent); };
    return factories;
}
