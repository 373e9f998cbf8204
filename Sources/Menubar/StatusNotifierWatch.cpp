#include "Menubar/StatusNotifierWatch.h"

#include "Menubar/StatusNotifierItem.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

StatusNotifierWatch& StatusNotifierWatch::shared()
{
    static StatusNotifierWatch* watch = new StatusNotifierWatch;
    watch->follow(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    return *watch;
}

StatusNotifierWatch::StatusNotifierWatch() = default;

QDBusConnection StatusNotifierWatch::connectToSessionBus(const QString& name)
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                             : QDBusConnection::connectToBus(address, name);
}

void StatusNotifierWatch::follow(const QByteArray& address)
{
    if (m_watcher && address == m_address)
        return;
    m_address = address;
    static int connections = 0;
    // A slot of the old watcher's own signal may be what asks to follow the
    // new bus (an item following the host asks for the shared watch): it
    // goes once that signal is done, and tells us nothing more meanwhile.
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher.release()->deleteLater();
    }
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_bus->name());
    m_bus = std::make_unique<QDBusConnection>(
        connectToSessionBus(QStringLiteral("vorn-tray-watch-%1").arg(++connections)));
    QDBusConnection& bus = *m_bus;
    const QString service = QLatin1String(StatusNotifierItem::watcherService);
    m_watcher = std::make_unique<QDBusServiceWatcher>(service, bus, QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierWatch::ownerChanged);
    // The sender is the watcher's name: signals of anyone else are not heard.
    bus.connect(service, kWatcherPath, service, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(hostRegistered()));
    bus.connect(service, kWatcherPath, service, QStringLiteral("StatusNotifierHostUnregistered"), this,
                SLOT(hostUnregistered()));
    bus.connect(service, kWatcherPath, service, QStringLiteral("StatusNotifierItemUnregistered"), this,
                SIGNAL(itemUnregistered(QString)));
    // Asked once at launch, of the bus daemon itself (never of a host that might be waiting on us).
    m_hasWatcher = false;
    if (QDBusConnectionInterface* daemon = bus.interface())
        m_hasWatcher = daemon->isServiceRegistered(service);
    m_hasHost = false;
    m_hostKnown = !m_hasWatcher;
    if (m_hasWatcher)
        askForHost();
}

void StatusNotifierWatch::ownerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    if (!oldOwner.isEmpty() && m_hasWatcher) {
        m_hasWatcher = false;
        setHost(true, false);
        emit watcherVanished();
    }
    if (!newOwner.isEmpty()) {
        m_hasWatcher = true;
        setHost(false, false);
        askForHost();
        emit watcherAppeared();
    }
}

void StatusNotifierWatch::askForHost()
{
    const QString service = QLatin1String(StatusNotifierItem::watcherService);
    QDBusMessage get = QDBusMessage::createMethodCall(service, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << service << QStringLiteral("IsStatusNotifierHostRegistered");
    const quint64 question = ++m_hostQuestions;
    // Never a blocking call: the host may itself be waiting on this process.
    auto* answer = new QDBusPendingCallWatcher(m_bus->asyncCall(get, 2000), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, question] {
        answer->deleteLater();
        if (question != m_hostQuestions || !m_hasWatcher)
            return;
        const QDBusMessage reply = answer->reply();
        const bool registered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                && reply.arguments().first().value<QDBusVariant>().variant().toBool();
        setHost(true, registered);
    });
}

void StatusNotifierWatch::hostRegistered()
{
    ++m_hostQuestions;  // the signal is newer than any answer still on its way
    setHost(true, true);
}

void StatusNotifierWatch::hostUnregistered()
{
    // Another host may still be there: the watcher knows.
    askForHost();
}

void StatusNotifierWatch::setHost(bool known, bool registered)
{
    if (known == m_hostKnown && registered == m_hasHost)
        return;
    m_hostKnown = known;
    m_hasHost = registered;
    emit hostChanged();
}
