/*
 * Keeps one verdict per port, worked out from the kernel's TCP tables, and answers from it who
 * owns the listener. The public methods that use the stored verdicts take the mutex and then call
 * the helpers ending in Locked; those expect it to be held and must not take it again, as QMutex
 * is not recursive. listenerIn works on its arguments alone and needs no lock.
 */
#include "Server/PortListenerTrust.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <unistd.h>

#include <algorithm>

namespace {

using Listener = PortListenerTrust::Listener;

// Columns of a socket line: "sl local_address rem_address st ... uid ...".
constexpr int kLocalColumn = 1;
// Counted from 0 after splitting at spaces. The queue and timer pairs are joined by colons and
// fill one column each, which puts the uid at 7.
constexpr int kStateColumn = 3;
constexpr int kUidColumn = 7;
constexpr QByteArrayView kListening = "0A";

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

// The verdict per port; a port without one is decided at the next question.
QHash<qint64, Listener>& verdicts()
{
    static QHash<qint64, Listener> known;
    return known;
}

QByteArray readTable(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // A table that cannot be opened, such as tcp6 on a kernel without IPv6, reads as empty and so
    // contributes nobody.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Listener lookUp(qint64 port)
{
    const uid_t self = ::geteuid();
    const Listener v4 = PortListenerTrust::listenerIn(readTable("/proc/net/tcp"), port, self);
    const Listener v6 = PortListenerTrust::listenerIn(readTable("/proc/net/tcp6"), port, self);
    // This relies on the order in which the Listener enumerators are declared.
    return std::max(v4, v6);  // otherUser over thisUser over nobody
}

// The port of "0100007F:1F40" or of an IPv6 address in the same form.
std::optional<qint64> portOf(const QByteArray& localAddress)
{
    // The digits after the last colon are the port in hexadecimal: 1F40 is 8000.
    const qsizetype colon = localAddress.lastIndexOf(':');
    bool ok = false;
    const qint64 port = localAddress.mid(colon + 1).toLongLong(&ok, 16);
    return colon > 0 && ok ? std::optional(port) : std::nullopt;
}

Listener decideLocked(qint64 port)
{
    const Listener found = lookUp(port);
    // A verdict of nobody is stored too, so later questions do not read the tables again until
    // refresh, decide or forget steps in.
    verdicts().insert(port, found);
    return found;
}

Listener verdictLocked(qint64 port)
{
    const auto known = verdicts().constFind(port);
    return known != verdicts().constEnd() ? *known : decideLocked(port);
}

}

PortListenerTrust::Listener PortListenerTrust::listenerIn(const QByteArray& table, qint64 port, uid_t self)
{
    Listener found = Listener::nobody;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        // An address whose port cannot be parsed yields nullopt, which equals no port, so its line
        // is skipped.
        if (columns.size() <= kUidColumn || columns[kStateColumn] != kListening
            || portOf(columns[kLocalColumn]) != port)
            continue;
        bool ok = false;
        const uint owner = columns[kUidColumn].toUInt(&ok);
        // An unreadable uid counts as another user's. That verdict is final, while a match with
        // this user keeps the scan going, because a later line may show a foreign socket on the
        // same port.
        if (!ok || owner != self)
            return Listener::otherUser;
        found = Listener::thisUser;
    }
    return found;
}

bool PortListenerTrust::mayReceiveKey(qint64 port)
{
    const QMutexLocker locked(&lock());
    return verdictLocked(port) == Listener::thisUser;
}

bool PortListenerTrust::isHeldByOtherUser(qint64 port)
{
    const QMutexLocker locked(&lock());
    return verdictLocked(port) == Listener::otherUser;
}

void PortListenerTrust::refresh(qint64 port)
{
    const QMutexLocker locked(&lock());
    // A port without a verdict also reads as nobody here and is therefore looked up.
    if (verdicts().value(port, Listener::nobody) == Listener::nobody)
        decideLocked(port);
}

PortListenerTrust::Listener PortListenerTrust::decide(qint64 port)
{
    const QMutexLocker locked(&lock());
    return decideLocked(port);
}

void PortListenerTrust::forget(qint64 port)
{
    const QMutexLocker locked(&lock());
    verdicts().remove(port);
}
