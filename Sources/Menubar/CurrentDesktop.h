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
    static bool isLxqt();
    static bool isPlasma();
    // Whether the panel draws a tray item's symbolic icon by name in its own
    // ink at every paint (Plasma, GNOME Shell's indicator extension), so that
    // it follows a change of theme. Other hosts ink it once, or in their icon
    // theme's grey, and a later change of their panel's shade leaves it unread.
    static bool trayInksSymbolicIcons();
    // Whether a left click on an item that is a menu opens that menu without
    // the item drawing it: Plasma shows the menu it read over dbusmenu when the
    // item refuses the click, GNOME Shell's extension opens it on a click of
    // its own. LXQt's panel shows nothing on the refusal.
    static bool trayDrawsItemMenus();
};
