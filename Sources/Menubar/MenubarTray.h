#pragma once

#include <QMenu>
#include <QObject>

#include <memory>

class MenubarController;
class MenubarMenuView;
class QSystemTrayIcon;

// The tray icon and its menu for a controller: the icon follows the server's
// state, the menu shows the controller's rows, and opening or closing a menu
// and choosing a row go back to the controller.
class MenubarTray : public QObject {
    Q_OBJECT
public:
    explicit MenubarTray(MenubarController& controller, QObject* parent = nullptr);
    ~MenubarTray() override;

    QMenu& menu() { return m_menu; }
    MenubarMenuView& view() { return *m_view; }
    QSystemTrayIcon* trayIcon() const { return m_icon.get(); }
    // Replaces the tray icon by a fresh one with the same menu.
    void createIcon();

private:
    void refreshIcon();
    void watchSubmenus();

    MenubarController& m_controller;
    QMenu m_menu;
    std::unique_ptr<MenubarMenuView> m_view;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_showsFilled = false;
};
