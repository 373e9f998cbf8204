#include "App/AppSeams.h"

#include "App/WelcomeWizard.h"
#include "AppView/AppView.h"

AppSeams AppSeams::standard()
{
    AppSeams seams;
    seams.makeMenubar = [](const MenubarRequest&) { return std::unique_ptr<QObject>(); };
    seams.makeWelcome = [](const WelcomeRequest& request) -> std::unique_ptr<WelcomeFlow> {
        return std::make_unique<WelcomeWizard>(request);
    };
    seams.makeMainWindow = [](AppServices& services) -> QWidget* { return new AppView(services); };
    return seams;
}
