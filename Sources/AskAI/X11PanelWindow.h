#pragma once

#include <QList>
#include <QtGlobal>

// What a floating panel asks of the X desktop beyond Qt's window flags. Each
// does nothing where the application does not run on X.
namespace X11PanelWindow {

// Before the window maps: on every workspace (the desktop number meaning all of them).
void joinAllWorkspaces(quint32 window);
bool isOnAllWorkspaces(quint32 window);
// The keyboard focus for a mapped window without activating the rest of the
// application: through the window manager with the shortcut's time, or set
// directly when no window manager runs.
void takeFocus(quint32 window, quint32 time);
// The managed windows from the bottom of the stack to its top, as the window
// manager lists them (`_NET_CLIENT_LIST_STACKING`); empty without one.
QList<quint32> stackingOrder();
// Asks the window manager to put the window right above (or below) the sibling.
void restack(quint32 window, quint32 sibling, bool above);

}
