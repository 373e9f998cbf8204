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
    const bool first = !window->window();
    window->show();
    desktop.setDialogParent(window->window());
    // Its footer, with the buttons and every message, stays on a short screen.
    if (first)
        WindowPlacement::follow(window->window());
}

void WelcomeWizard::bringForward()
{
    show();
    WindowActivation::activate(window->window());
}
