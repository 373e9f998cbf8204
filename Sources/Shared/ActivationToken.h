#pragma once

#include <QString>

// What a launcher (or a tray host) hands a program so that the desktop lets
// one of its windows take the keyboard: a Wayland activation token
// (XDG_ACTIVATION_TOKEN) and an X11 startup notification id
// (DESKTOP_STARTUP_ID). Desktops refuse a window that comes forward without
// one while another application has the keyboard.
struct ActivationToken {
    QString wayland;
    QString startupId;

    bool isEmpty() const { return wayland.isEmpty() && startupId.isEmpty(); }
    bool operator==(const ActivationToken&) const = default;

    // The token this process was started with.
    static ActivationToken fromEnvironment();
    // Takes both variables out of this process's environment, so no child
    // inherits a token that was given for this process alone.
    static void clearEnvironment();
};
