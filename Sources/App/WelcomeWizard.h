#pragma once

#include "App/AppSeams.h"
#include "App/WelcomeFlow.h"
#include "Welcome/AppWelcomeServices.h"
#include "Welcome/SystemWelcomeDesktop.h"

#include <memory>

class WelcomeWindowController;

// The first-run wizard as the shell's first-run window: the wizard runs over
// the application's services and hands the server it started to the shell.
class WelcomeWizard : public WelcomeFlow {
    Q_OBJECT
public:
    explicit WelcomeWizard(const WelcomeRequest& request,
                           AppWelcomeServices::RuntimeResolver resolveRuntime = [] { return PythonRuntime::resolve(); });
    ~WelcomeWizard() override;

    void show() override;
    void bringForward() override;
    WelcomeWindowController& controller() const { return *window; }

private:
    // Shows the window, made on first use; whether it existed before.
    bool showWindow();

    AppWelcomeServices services;
    SystemWelcomeDesktop desktop;
    std::unique_ptr<WelcomeWindowController> window;
};
