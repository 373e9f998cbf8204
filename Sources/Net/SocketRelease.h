#pragma once

#include <QTcpSocket>

// Lets go of a socket its owner is done with: no more signals, the connection
// dropped at once, and the object deleted from the event loop, since this may
// run inside one of the socket's own signals.
inline void deleteSocketLater(QTcpSocket* socket)
{
    if (!socket)
        return;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}
