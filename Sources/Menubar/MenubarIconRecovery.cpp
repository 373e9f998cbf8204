/*
 * Composes the texts shown when the tray icon is missing or has been rebuilt. guidance turns a
 * desktop name into advice, and hiddenText and restoreText set that advice into their own
 * messages. Nothing here probes the tray or keeps state: the caller passes in the desktop and
 * whether the icon is hidden.
 */
#include "Menubar/MenubarIconRecovery.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <utility>

QString MenubarIconRecovery::currentDesktop()
{
    // An unset variable gives an empty string, for which guidance falls back to its general
    // advice.
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
}

namespace {

// Shared by two keys of the table in guidance, as is the GNOME text below.
const char* const kCinnamon = "On Cinnamon, add the Xapp Status applet to a panel: right-click the panel, Applets.";
const char* const kGnome = "GNOME shows tray icons only with the AppIndicator and KStatusNotifierItem Support "
                           "extension: install it (package gnome-shell-extension-appindicator), turn it on in "
                           "Extensions, then log out and back in.";

} // namespace

// The outer loop runs over the desktop's names, so their order decides and not the table's.
// "ubuntu:GNOME" becomes UBUNTU, which has no entry, and then GNOME, which matches.
QString MenubarIconRecovery::guidance(const QString& desktop)
{
    // Keys must be upper case, because the desktop value is upper-cased before the comparison.
    // Whole names are compared, so X-CINNAMON needs its own entry beside CINNAMON. Some texts hold
    // an ellipsis character, which is why they are decoded as UTF-8.
    static const std::pair<const char*, const char*> known[] = {
        {"KDE", "On Plasma, tray icons live in the System Tray widget: add it to a panel (right-click the panel, "
                "Add Widgets…), or in its settings set Vorn to be always shown."},
        {"BUDGIE", "On Budgie, add the System Tray applet in Budgie Desktop Settings > Panel."},
        {"X-CINNAMON", kCinnamon},
        {"CINNAMON", kCinnamon},
        {"XFCE", "On Xfce, add the Status Tray plugin to a panel: right-click the panel, Panel > Add New Items…"},
        {"MATE", "On MATE, add the Notification Area or an indicator applet to a panel: right-click the panel, "
                 "Add to Panel…"},
        {"LXQT", "On LXQt, add the Status Notifier plugin to a panel: right-click the panel, Manage Widgets."},
        {"GNOME", kGnome},
        {"UNITY", kGnome},
    };
    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("Budgie:GNOME").
    for (const QString& name : desktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const auto& [key, text] : known)
            if (name == QLatin1String(key))
                return QString::fromUtf8(text);
    // Reached for an empty value as well as for a desktop that has no entry.
    return QStringLiteral("To show Vorn's icon, add a system tray or StatusNotifier host to a panel of this "
                          "desktop.");
}

QString MenubarIconRecovery::hiddenTitle()
{
    return QStringLiteral("Vorn Tray Icon Hidden");
}

QString MenubarIconRecovery::hiddenText(const QString& desktop)
{
    return QStringLiteral("The Vorn tray icon isn't showing up: this desktop has no tray to show it in. Vorn is "
                          "still running, and its window is open.\n\n") +
           guidance(desktop) +
           QStringLiteral("\n\nYou can check again later from Settings > Appearance > Tray Icon.");
}

QString MenubarIconRecovery::restoreTitle()
{
    return QStringLiteral("Restore Tray Icon");
}

QString MenubarIconRecovery::restoreText(const QString& desktop, bool hidden)
{
    // The advice about panels is added only when the icon is still hidden; otherwise a relaunch is
    // the one step left to suggest.
    if (!hidden)
        return QStringLiteral("Vorn rebuilt its tray icons. If one still doesn't appear, quit and relaunch Vorn.");
    return QStringLiteral("Vorn rebuilt its tray icons, but this desktop has no tray to show them in.\n\n") +
           guidance(desktop);
}
