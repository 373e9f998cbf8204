#pragma once

#include <QStringList>

// The desktop the session runs (XDG_CURRENT_DESKTOP: a colon-separated list,
// most specific first, "ubuntu:GNOME", "Budgie:GNOME", "X-LXQt:LXQt"), for
// the few things its tray host does its own way.
class CurrentDesktop {
public:
    // Its names in upper case.
    static QStringList names();
    static bool names(const char* desktop);
    // GNOME Shell (or a session of its family with the same top bar), not
    // another desktop built on GNOME's parts.
    static bool isGnomeShell();
};
