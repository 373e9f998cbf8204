#pragma once

#include "Menubar/TrayShade.h"

#include <QMenu>
#include <QObject>

#include <memory>

class MenubarController;
class MenubarMenuView;
class TrayItem;

// The tray icon and its menu for a controller: the icon follows the server's
// state, the menu shows the controller's rows, and opening or closing a menu
// and choosing a row go back to the controller. The icon itself is made once
// per process: a tray built for a new controller (the application replaces it
// after a failed start) takes it over, so it never leaves the panel meanwhile.
class MenubarTray : public QObject {
    Q_OBJECT
public:
    explicit MenubarTray(MenubarController& controller, QObject* parent = nullptr);
    ~MenubarTray() override;

    QMenu& menu() { return m_menu; }
    MenubarMenuView& view() { return *m_view; }
    TrayItem* trayIcon() const { return m_icon; }
    // Replaces the tray icon by a fresh one with the same menu.
    void recreateIcon();

private:
    static TrayItem& sharedIcon();
    void refreshIcon();
    void popUpMenuByIcon();
    void showStatusIcon();
    void watchSubmenus();

    MenubarController& m_controller;
    QMenu m_menu;
    std::unique_ptr<MenubarMenuView> m_view;
    TrayItem* m_icon;  // the process's one status icon
    bool m_showsFilled = false;
    TrayShade m_shownShade = TrayShade::unknown;
};
