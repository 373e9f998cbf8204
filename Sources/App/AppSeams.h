#pragma once

#include "Config/AppConfig.h"

#include <QString>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class QObject;
class QWidget;
class ServerProcess;
class WelcomeFlow;

// What the tray menu may ask of the application; each action holds the shell
// weakly and does nothing once it is gone.
struct MenubarCallbacks {
    std::function<void(const QString& modelID)> openModelSettings;
    std::function<void()> openAppView;
    std::function<void()> openAppearanceSettings;
    std::function<void()> requestQuit;
    // True the first time in a launch: whether the hidden-tray-icon alert may show.
    std::function<bool()> claimTrayHiddenAlert;
};

// Everything the tray menu is built from. `server` is null when none exists;
// `lastError` is the failure of the launch's bootstrap, shown until the
// server's state first changes (a server and an error may come together).
struct MenubarRequest {
    AppServices& services;
    ServerProcess* server;
    AppConfig config;
    std::optional<QString> lastError;
    MenubarCallbacks callbacks;
};

// Everything the first-run window is built from. It stores the written
// configuration in `services` and binds the server it starts there, then
// hands that server (owned from then on by the shell) to `didFinish`.
struct WelcomeRequest {
    AppServices& services;
    ServerProcess* server;
    std::function<void(std::unique_ptr<ServerProcess> server)> didFinish;
};

// The points where the windows and the tray plug into the application shell.
// Each area sets its own line in standard(); until then a plain stand-in is
// used (no tray; a window that says no configuration exists).
struct AppSeams {
    // The tray icon and its menu; replaced whole whenever it is rebuilt.
    std::function<std::unique_ptr<QObject>(const MenubarRequest& request)> makeMenubar;
    std::function<std::unique_ptr<WelcomeFlow>(const WelcomeRequest& request)> makeWelcome;
    // The main window; the shell shows it and keeps it across hides.
    std::function<QWidget*(AppServices& services)> makeMainWindow;
    // How long a main window the user closed is kept for a quick return;
    // then it goes with its screens (their view models stay with the services).
    std::chrono::milliseconds closedWindowKept = std::chrono::seconds(20);

    static AppSeams standard();
};
