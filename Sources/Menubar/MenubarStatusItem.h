#pragma once

#include "Menubar/MenubarAlertBox.h"
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarDesktopServices.h"
#include "Menubar/MenubarTray.h"

#include <QObject>

#include <memory>
#include <optional>

class AppServices;

// The application's status item as the shell builds it: the tray icon and its
// menu, their controller over the application's services, and the alerts and
// desktop calls they use. Start, Stop and Force Restart go through the
// services' one server lifecycle queue.
class MenubarStatusItem : public QObject {
    Q_OBJECT
public:
    MenubarStatusItem(AppServices& services, ServerProcess* server, AppConfig config,
                      std::optional<QString> lastError, MenubarController::Callbacks callbacks,
                      QObject* parent = nullptr);
    ~MenubarStatusItem() override;

    MenubarController& controller() { return *m_controller; }
    MenubarTray& tray() { return *m_tray; }

private:
    static MenubarController::Callbacks throughLifecycle(AppServices& services, MenubarController::Callbacks callbacks);

    MenubarDesktopServices m_desktop;
    MenubarAlertBox m_alerts;
    std::unique_ptr<MenubarController> m_controller;
    std::unique_ptr<MenubarTray> m_tray;
};
