#pragma once

#include "Menubar/MenubarAlertBox.h"
#include "Menubar/MenubarController.h"
#include "Menubar/MenubarDesktopServices.h"
#include "Menubar/MenubarMetricItemsController.h"
#include "Menubar/MenubarTray.h"
#include "Menubar/MenubarVisibilityWatcher.h"
#include "Menubar/SystemMenubarItemsController.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppServices;
class TrayItem;

// The application's status item as the shell builds it: the tray icon and its
// menu, their controller over the application's services, the metric and
// system items beside it, and the alerts and desktop calls they use. Start, Stop and Force Restart go through the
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
    MenubarMetricItemsController& metricItems() { return *m_metricItems; }
    SystemMenubarItemsController& systemItems() { return *m_systemItems; }
    MenubarVisibilityWatcher& visibilityWatcher() { return *m_watcher; }

private:
    MenubarController::Callbacks throughLifecycle(AppServices& services, MenubarController::Callbacks callbacks);
    static QCoro::Task<> startReporting(QPointer<AppServices> services, QPointer<MenubarStatusItem> self);
    void connectItems(std::function<void()> openAppearanceSettings);
    void closeAllPopovers();
    void startVisibilityWatcher(std::function<void()> openAppView, std::function<bool()> claimHiddenAlert);
    static QCoro::Task<MenubarVisibilityWatcher::Probe> settledProbe(QPointer<TrayItem> icon);
    QCoro::Task<> presentHiddenAlert();
    QCoro::Task<> closeHiddenAlertIfShown();
    QCoro::Task<> restoreIcons();
    QCoro::Task<> presentIconNotice(QString title, QString text, bool offerLog);

    MenubarDesktopServices m_desktop;
    MenubarAlertBox m_alerts;
    std::unique_ptr<MenubarController> m_controller;
    std::unique_ptr<MenubarTray> m_tray;
    std::unique_ptr<MenubarMetricItemsController> m_metricItems;
    std::unique_ptr<SystemMenubarItemsController> m_systemItems;
    std::unique_ptr<MenubarVisibilityWatcher> m_watcher;
    bool m_hiddenAlertOpen = false;
};
