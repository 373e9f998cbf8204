#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/types.h>

#include <optional>

// Whether the listener on the server's port may be sent the server's key.
// Not when its socket belongs to another user of this machine: whoever binds
// the port first (at boot, or while Vorn is quit) would collect the key and
// with it the real server's admin API. The owner is read from the kernel's
// socket tables (/proc/net/tcp and tcp6) once per start or conflict, and at
// the first question after the server went away; the verdict is kept until
// then, so a poll costs a lookup in a small table. Every sender of the key to
// the configured port asks here. Thread-safe.
class PortListenerTrust {
public:
    enum class Listener { nobody, thisUser, otherUser };

    // Senders ask before they attach the key: true only for a listener of this
    // user. Decides from the tables when nothing is known yet.
    static bool mayReceiveKey(qint64 port);
    // True once the port's listener is known to be another user's.
    static bool isHeldByOtherUser(qint64 port);
    // Decides again when nobody listened at the last look: a request that
    // went without the key got an answer, or one that carries a secret in its
    // body is about to go. A verdict on a listener stands.
    static void refresh(qint64 port);

    // The supervisor's moments: a start that met a taken port decides now and
    // answers the verdict; a server that started, stopped or failed leaves the
    // port to anyone, so the next question decides afresh.
    static Listener decide(qint64 port);
    static void forget(qint64 port);

    // Who owns the listening sockets of `port` in the tables' text: another
    // user wins over this one, so a shared port is never trusted.
    static Listener listenerIn(const QByteArray& table, qint64 port, uid_t self);
};
