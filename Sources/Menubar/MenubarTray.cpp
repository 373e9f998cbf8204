#include "Menubar/MenubarTray.h"

#include "Menubar/MenubarController.h"
#include "Menubar/MenubarIcon.h"
#include "Menubar/MenubarMenuView.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/TrayItem.h"

#include <QCursor>

MenubarTray::MenubarTray(MenubarController& controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_view(std::make_unique<MenubarMenuView>(&m_menu, [&controller](const QString& id) { controller.trigger(id); }))
    , m_icon(&sharedIcon())
{
    m_view->show(controller.menu());
    watchSubmenus();
    connect(&controller, &MenubarController::menuChanged, this, [this] {
        m_view->show(m_controller.menu());
        watchSubmenus();
    });
    connect(&controller, &MenubarController::iconChanged, this, &MenubarTray::refreshIcon);
    connect(&controller, &MenubarController::statusItemRebuildRequested, this, &MenubarTray::recreateIcon);
    connect(&m_menu, &QMenu::aboutToShow, this, [this] { m_controller.menuWillOpen(MenubarController::MenuKind::main); });
    connect(&m_menu, &QMenu::aboutToHide, this, [this] { m_controller.menuDidClose(MenubarController::MenuKind::main); });
    m_icon->setContextMenu(&m_menu);
    m_showsFilled = m_controller.iconFilled();
    m_shownShade = m_icon->shade();
    showStatusIcon();
    connect(m_icon, &TrayItem::shadeChanged, this, &MenubarTray::refreshIcon, Qt::QueuedConnection);
    // A click opens the menu too, as on hosts that only report activation.
    connect(m_icon, &TrayItem::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            popUpMenuByIcon();
    });
    m_icon->show();
}

MenubarTray::~MenubarTray()
{
    m_icon->setContextMenu(nullptr);
}

TrayItem& MenubarTray::sharedIcon()
{
    // Never destroyed: it leaves the panel when the process ends.
    static TrayItem* icon = [] {
        auto* made = new TrayItem(TrayItemIdentity {QStringLiteral("vorn"), QStringLiteral("Vorn"), true});
        made->setToolTip(QStringLiteral("Vorn"));
        return made;
    }();
    return *icon;
}

void MenubarTray::popUpMenuByIcon()
{
    // Where the tray tells the icon's place (or the host the click's), the
    // menu stands clear of the panel as a popover does: an XEmbed tray may
    // reserve no room, and a menu at the icon's own edge would lie over the panel.
    const QRect anchor = m_icon->anchor();
    if (!anchor.isValid()) {
        m_menu.popup(QCursor::pos());
        return;
    }
    const QPoint pointer = QCursor::pos();
    m_menu.popup(MenubarPopover::placement(m_menu.sizeHint(), anchor, pointer,
                                           MenubarPopover::availableAreaAt(anchor.center())));
}

void MenubarTray::recreateIcon()
{
    m_icon->recreate();
}

void MenubarTray::refreshIcon()
{
    // Only a real change redraws the icon, so statistics updates cost the host nothing.
    if (!m_icon || (m_controller.iconFilled() == m_showsFilled && m_icon->shade() == m_shownShade))
        return;
    m_showsFilled = m_controller.iconFilled();
    m_shownShade = m_icon->shade();
    showStatusIcon();
}

void MenubarTray::showStatusIcon()
{
    // Hosts that recolour symbolic icons draw the cube by name in their
    // panel's own ink; the picture is for the others.
    m_icon->setIcon(MenubarIcon::statusIcon(m_showsFilled, m_shownShade), MenubarIcon::statusIconName(m_showsFilled),
                    MenubarIcon::iconThemePath());
}

void MenubarTray::watchSubmenus()
{
    QMenu* system = m_view->submenu(QStringLiteral("systemStats"));
    if (!system || system->property("vornWatched").toBool())
        return;
    system->setProperty("vornWatched", true);
    connect(system, &QMenu::aboutToShow, this,
            [this] { m_controller.menuWillOpen(MenubarController::MenuKind::systemStats); });
    connect(system, &QMenu::aboutToHide, this,
            [this] { m_controller.menuDidClose(MenubarController::MenuKind::systemStats); });
}
