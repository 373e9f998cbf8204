#pragma once

#include "Menubar/MenuEntry.h"
#include "Menubar/TrayShade.h"

#include <QIcon>
#include <QString>

class QPalette;

// The tray's own pictures: the status icon (an outlined cube while the
// server is off, a filled one while it runs), the coloured state dot of the
// header row, and the rows' symbols in the menu's text colour.
class MenubarIcon {
public:
    // In the tray's ink for the panel's shade (TrayInk).
    static QIcon statusIcon(bool filled, TrayShade shade = TrayShade::unknown);
    // The same cube as a symbolic icon of the freedesktop naming, for hosts
    // that draw such icons in their panel's ink; it stands in iconThemePath().
    static QString statusIconName(bool filled);
    // A folder laid out as an icon theme ("hicolor/scalable/status") that holds
    // both status icons, written once per process; empty where it cannot be written.
    static QString iconThemePath();
    static QIcon tintDot(MenuEntry::Tint tint, const QPalette& palette);
    static QIcon symbol(const QString& name, const QPalette& palette);
    // The freedesktop symbolic icon that stands for a row's symbol, which a
    // host recolours to its menu; empty for a symbol that has none.
    static QString symbolicName(const QString& symbol);
};
