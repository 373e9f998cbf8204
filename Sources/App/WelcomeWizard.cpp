#include "App/WelcomeWizard.h"

#include "App/WindowActivation.h"
#include "Welcome/WelcomeWindow.h"
#include "Welcome/WelcomeWindowController.h"
#include "Widgets/WindowPlacement.h"

WelcomeWizard::WelcomeWizard(const WelcomeRequest& request, AppWelcomeServices::RuntimeResolver resolveRuntime)
    : services(request.services, std::move(resolveRuntime))
{
    auto didFinish = request.didFinish;
    window = std::make_unique<WelcomeWindowController>(
        services, request.server, desktop, [this, didFinish](const AppConfig&, ServerProcess* server) {
            // A server the shell already had stays the shell's.
            if (std::unique_ptr<ServerProcess> started = services.release(server); started && didFinish)
                didFinish(std::move(started));
        });
    connect(window.get(), &WelcomeWindowController::willClose, this, &WelcomeFlow::willClose);
}

WelcomeWizard::~WelcomeWizard() = default;

void WelcomeWizard::show()
{
    if (showWindow())
        return;
    // Qt no longer finds the launcher's token in the environment: the first
    // show takes it from where the start left it.
    WindowActivation::activate(window->window());
}

void WelcomeWizard::bringForward()
{
    showWindow();
    WindowActivation::activate(window->window());
}

bool WelcomeWizard::showWindow()
{
    const bool shownBefore = window->window();
    window->show();
    desktop.setDialogParent(window->window());
    // Centred, and its footer, with the buttons and every message, stays on a short screen.
    if (!shownBefore)
        WindowPlacement::follow(window->window(), WindowPlacement::Start::centred);
    return shownBefore;
}
