#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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
    // The X server time of the user's action an id carries at its end
    // ("…_TIME<time>", as launchers and GNOME Shell's tray host make them).
    static std::optional<quint32> timeOf(const QString& startupId);
    // Asks the window manager to bring `window` forward as of `time`, the
    // moment of the user's action: a window manager that refuses windows
    // which ask with an older time than the user's last input (mutter) takes it.
    static void activateAt(quint32 window, quint32 time);
};
