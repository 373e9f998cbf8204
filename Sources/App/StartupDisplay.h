#pragma once

#include <QString>

// Whether the application object can be made: Qt aborts the process when the
// display it is told to use does not answer or its platform plugin is not
// installed, so both are checked before it exists.
namespace StartupDisplay {

// After DesktopSession::choosePlatform(): empty when the display answers and
// Qt has its platform plugin, else the one line that says what is missing.
// Where xcb was only the application's own preference and its display does
// not answer, a Wayland display that does (with its plugin) is taken instead:
// QT_QPA_PLATFORM then names it.
QString problem();

}
