#pragma once

#include <QtGlobal>

#include <optional>

struct xcb_connection_t;

// The application's X connection and its keyboard mapping, where the
// application runs on X11 (natively or through Xwayland); nothing elsewhere.
namespace X11Keyboard {

xcb_connection_t* connection();
// A Wayland desktop, even when this application runs through Xwayland: X
// grabs and captures there see only other X clients.
bool isWaylandSession();
quint32 rootWindow();
// The screen DISPLAY names ("host:display.screen"), 0 when it names none.
int screenNumber();
// The unshifted keysym of a key code (the key as the layout labels it).
std::optional<quint32> keysymOf(quint32 keycode);
// The first key code that produces the keysym in the current layout.
std::optional<quint32> keycodeOf(quint32 keysym);

}
