#pragma once

#include <QString>

// What the tray tells a user whose icon does not show. A desktop shows tray
// icons only through a StatusNotifier host or an XEmbed tray, so the repair
// is to rebuild the icons and say which panel part or extension of the
// running desktop (XDG_CURRENT_DESKTOP) shows them; nothing of another
// program is touched.
class MenubarIconRecovery {
public:
    static QString hiddenTitle();
    // The hidden-icon alert's text for `desktop` (a XDG_CURRENT_DESKTOP value).
    static QString hiddenText(const QString& desktop);
    static QString restoreTitle();
    // The restore command's result after rebuilding, for a probe that found the icon `hidden` or not.
    static QString restoreText(const QString& desktop, bool hidden);
    // Where the running desktop shows tray icons, one or two sentences.
    static QString guidance(const QString& desktop);
    static QString currentDesktop();
};
