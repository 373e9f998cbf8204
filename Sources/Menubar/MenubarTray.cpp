#include "Menubar/MenubarTray.h"

#include "Menubar/MenubarController.h"
#include "Menubar/MenubarIcon.h"
#include "Menubar/MenubarMenuView.h"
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
    // A click opens the menu too, as on hosts that only report activation:
    // under the icon where the tray tells its place, else at the click's.
    connect(m_icon, &TrayItem::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        const QRect anchor = m_icon->anchor();
        m_menu.popup(anchor.isValid() ? anchor.bottomLeft() : QCursor::pos());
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
