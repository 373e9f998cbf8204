/*
 * Supplies the production factories for the tray, the first-run window and the main window, which
 * AppDelegate calls when it needs each one.
 */
#include "App/AppSeams.h"

#include "App/WelcomeWizard.h"
#include "AppView/AppServices.h"
#include "AppView/AppView.h"
#include "Menubar/MenubarStatusItem.h"

AppSeams AppSeams::standard()
{
    AppSeams seams;
    seams.makeMenubar = [](const MenubarRequest& request) -> std::unique_ptr<QObject> {
        MenubarController::Callbacks callbacks;
        callbacks.openModelSettings = request.callbacks.openModelSettings;
        callbacks.openAppView = request.callbacks.openAppView;
        callbacks.openAppearanceSettings = request.callbacks.openAppearanceSettings;
        callbacks.requestQuit = request.callbacks.requestQuit;
        callbacks.claimTrayHiddenAlert = request.callbacks.claimTrayHiddenAlert;
        auto item = std::make_unique<MenubarStatusItem>(request.services, request.server, request.config,
                                                        request.lastError, std::move(callbacks));
        // Bound to this tray's controller, so Qt drops the connection when that controller is
        // destroyed, and each rebuilt tray must connect anew.
        QObject::connect(&request.services, &AppServices::menubarIconRestoreRequested, &item->controller(),
                         &MenubarController::restoreIconRequested);
        return item;
    };
    seams.makeWelcome = [](const WelcomeRequest& request) -> std::unique_ptr<WelcomeFlow> {
        return std::make_unique<WelcomeWizard>(request);
    };
    // Returned without a parent or owner: AppDelegate tracks it through a QPointer and deletes it
    // itself.
    seams.makeMainWindow = [](AppServices& services) -> QWidget* { return new AppView(services); };
    // closedWindowKept is not set here, so it stays at its 20-second default.
    return seams;
}
