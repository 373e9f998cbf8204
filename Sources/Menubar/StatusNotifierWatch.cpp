#include "Menubar/StatusNotifierWatch.h"

#include "Menubar/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

StatusNotifierWatch& StatusNotifierWatch::shared()
{
    static StatusNotifierWatch* watch = new StatusNotifierWatch;
    return *watch;
}

StatusNotifierWatch::StatusNotifierWatch()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_watcher.setConnection(bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher.addWatchedService(QLatin1String(StatusNotifierItem::watcherService));
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierWatch::ownerChanged);
    // Asked once at launch, of the bus daemon itself (never of a host that might be waiting on us).
    if (QDBusConnectionInterface* daemon = bus.interface())
        m_hasWatcher = daemon->isServiceRegistered(QLatin1String(StatusNotifierItem::watcherService));
    m_everSeen = m_hasWatcher;
}

void StatusNotifierWatch::ownerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    if (!oldOwner.isEmpty() && m_hasWatcher) {
        m_hasWatcher = false;
        emit watcherVanished();
    }
    if (!newOwner.isEmpty()) {
        m_hasWatcher = true;
        m_everSeen = true;
        emit watcherAppeared();
    }
}
