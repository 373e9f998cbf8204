#include "Menubar/TrayItem.h"

#include "Menubar/StatusNotifierItem.h"
#include "Menubar/StatusNotifierWatch.h"

#include <QCursor>
#include <QMenu>

TrayItem::TrayItem(TrayItemIdentity identity, QObject* parent)
    : QObject(parent)
    , m_identity(std::move(identity))
{
    StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    connect(&watch, &StatusNotifierWatch::watcherAppeared, this, &TrayItem::watcherAppeared);
    connect(&watch, &StatusNotifierWatch::watcherVanished, this, [this] {
        if (m_item)
            m_item->forgetRegistration();
    });
}

TrayItem::~TrayItem() = default;

void TrayItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    if (m_item)
        m_item->setIcon(icon);
    if (m_fallback)
        m_fallback->setIcon(icon);
}

void TrayItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_item)
        m_item->setToolTip(text);
    if (m_fallback)
        m_fallback->setToolTip(text);
}

void TrayItem::setContextMenu(QMenu* menu)
{
    m_menu = menu;
    // The item stays where it is: only its menu changes.
    if (m_item)
        m_item->setMenu(menu);
    if (m_fallback)
        m_fallback->setContextMenu(menu);
}

void TrayItem::show()
{
    if (m_visible)
        return;
    m_visible = true;
    build();
}

void TrayItem::hide()
{
    m_visible = false;
    m_item.reset();
    m_fallback.reset();
    emit registrationChanged();
}

void TrayItem::recreate()
{
    m_item.reset();
    m_fallback.reset();
    if (m_visible)
        build();
    emit registrationChanged();
}

bool TrayItem::isRegistered() const
{
    return m_item && m_item->isRegistered();
}

std::optional<QString> TrayItem::serviceName() const
{
    return m_item ? std::optional(m_item->serviceName()) : std::nullopt;
}

QRect TrayItem::geometry() const
{
    return m_fallback ? m_fallback->geometry() : QRect();
}

void TrayItem::build()
{
    // Qt picks its own tray once per process; ours follows the watcher for as long as we run.
    if (StatusNotifierWatch::shared().everSeen())
        buildStatusNotifierItem();
    else
        buildFallback();
}

void TrayItem::buildStatusNotifierItem()
{
    m_item = std::make_unique<StatusNotifierItem>(m_identity, m_menu.data());
    m_item->setIcon(m_icon);
    m_item->setToolTip(m_toolTip);
    connect(m_item.get(), &StatusNotifierItem::activated, this, [this] { emit activated(QSystemTrayIcon::Trigger); });
    connect(m_item.get(), &StatusNotifierItem::secondaryActivated, this,
            [this] { emit activated(QSystemTrayIcon::MiddleClick); });
    connect(m_item.get(), &StatusNotifierItem::contextMenuRequested, this, &TrayItem::popUpMenu);
    connect(m_item.get(), &StatusNotifierItem::registrationChanged, this, &TrayItem::registrationChanged);
    m_item->publish();
}

void TrayItem::buildFallback()
{
    m_fallback = std::make_unique<QSystemTrayIcon>();
    m_fallback->setObjectName(m_identity.id);
    m_fallback->setIcon(m_icon);
    m_fallback->setToolTip(m_toolTip);
    m_fallback->setContextMenu(m_menu.data());
    connect(m_fallback.get(), &QSystemTrayIcon::activated, this, &TrayItem::activated);
    m_fallback->show();
}

void TrayItem::watcherAppeared()
{
    if (!m_visible)
        return;
    if (m_item) {
        m_item->registerWithWatcher();
        return;
    }
    m_fallback.reset();
    buildStatusNotifierItem();
    emit registrationChanged();
}

void TrayItem::popUpMenu(QPoint at)
{
    // Hosts that do not read the exported menu ask for it to be drawn here.
    if (m_menu)
        m_menu->popup(at.isNull() ? QCursor::pos() : at);
}
