#pragma once

#include <QByteArray>
#include <QString>

// The X11 startup notification a launcher begins when it starts a program
// with a startup id (DESKTOP_STARTUP_ID): its busy cursor or spinner lasts
// until the program says the start is complete. Qt completes it for the first
// window a process shows; a later start that handed its request to the
// running instance, or a start that shows no window, completes it here.
class StartupNotification {
public:
    // Sends "remove: ID=<id>" to the X server's root window; nothing for an
    // empty id or without an X11 connection.
    static void complete(const QString& startupId);
    // The message for `startupId`, its value quoted where it has to be.
    static QByteArray removeMessage(const QString& startupId);
};
