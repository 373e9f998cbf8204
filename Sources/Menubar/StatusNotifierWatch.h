#pragma once

#include <QDBusServiceWatcher>
#include <QObject>

// Whether a StatusNotifier watcher owns its name on the session bus, and
// every time a watcher takes it: tray hosts start after the application
// (autostart order) and restart (a panel crash), and each new watcher knows
// no items until they register again. One per process, main thread only.
class StatusNotifierWatch : public QObject {
    Q_OBJECT
public:
    static StatusNotifierWatch& shared();

    bool hasWatcher() const { return m_hasWatcher; }
    // A watcher has owned the name at some time in this process.
    bool everSeen() const { return m_everSeen; }

signals:
    void watcherAppeared();
    void watcherVanished();

private:
    StatusNotifierWatch();
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

    QDBusServiceWatcher m_watcher;
    bool m_hasWatcher = false;
    bool m_everSeen = false;
};
