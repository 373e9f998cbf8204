#pragma once

#include <QProcess>
#include <QString>

// A D-Bus session bus of a test's own (a dbus-daemon child), optionally made
// this process's session bus. Libraries keep their first session bus
// connection: make it the session bus before anything in the process uses one.
class PrivateSessionBus {
public:
    enum class Use { asSessionBus, apart };

    explicit PrivateSessionBus(Use use = Use::asSessionBus);
    ~PrivateSessionBus();

    bool ready() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    QString diagnostics() { return QString::fromUtf8(m_daemon.readAllStandardError()); }

private:
    QProcess m_daemon;
    QString m_address;
};
