#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <memory>

// Whether a StatusNotifier watcher owns its name on the session bus, and
// whether a host (a panel that draws the items) is registered with it. Tray
// hosts start after the application (autostart order) and restart (a panel
// crash), each new watcher knows no items until they register again, and a
// watcher can run with no host at all (a desktop service started outside
// its desktop). One per process, main thread only.
class StatusNotifierWatch : public QObject {
    Q_OBJECT
public:
    // Follows the session bus of the moment: a process that is given another
    // bus (each test of a suite has its own) watches that one from then on.
    static StatusNotifierWatch& shared();
    // A connection of its own, under `name`, to the session bus the
    // environment names now: the bus library keeps the first session address
    // it saw for the life of the process, and so does Qt's default bus.
    static QDBusConnection connectToSessionBus(const QString& name);

    bool hasWatcher() const { return m_hasWatcher; }
    // The watcher answered that a host is registered, and none has left since.
    bool hasHost() const { return m_hasHost; }
    // Whether hasHost() is known: false from a watcher's arrival until it answered.
    bool hostKnown() const { return m_hostKnown; }

signals:
    void watcherAppeared();
    void watcherVanished();
    // hasHost() or hostKnown() changed.
    void hostChanged();
    // The watcher dropped the item it names (a name, a name and a path, or a
    // unique name and a path), whether or not the item's name is gone.
    void itemUnregistered(const QString& item);

private slots:
    void hostRegistered();
    void hostUnregistered();

private:
    StatusNotifierWatch();
    void follow(const QByteArray& address);
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void askForHost();
    void setHost(bool known, bool registered);

    QByteArray m_address;  // the session bus watched
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    quint64 m_hostQuestions = 0;  // a newer question outdates the answer to an older one
    bool m_hasWatcher = false;
    bool m_hasHost = false;
    bool m_hostKnown = true;
};
