/*
 * Answers questions about the session's desktop by looking up names in XDG_CURRENT_DESKTOP, read
 * afresh on each call.
 */
#include "Menubar/CurrentDesktop.h"

QStringList CurrentDesktop::names()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool CurrentDesktop::names(const char* desktop)
{
    // Matches whole names, so `desktop` must be upper case: "ubuntu:GNOME" gives UBUNTU and GNOME,
    // and "GNOME" is found.
    return names().contains(QLatin1String(desktop));
}

bool CurrentDesktop::isGnomeShell()
{
    // Budgie and Unity name GNOME after themselves, and draw panels of their own.
    return names("GNOME") && !names("BUDGIE") && !names("UNITY");
}

bool CurrentDesktop::isLxqt()
{
    return names("LXQT") || names("X-LXQT");
}

bool CurrentDesktop::isPlasma()
{
    return names("KDE");
}

bool CurrentDesktop::trayInksSymbolicIcons()
{
    return isPlasma() || isGnomeShell();
}

bool CurrentDesktop::trayDrawsItemMenus()
{
    return !isLxqt();
}
