#pragma once

// The kind of desktop session the application runs in.
namespace DesktopSession {

// A Wayland session: XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY is set.
bool isWayland();

// Before the application object exists: in a Wayland session the application
// runs on Qt's xcb platform (through Xwayland) unless the user chose a
// platform (and Xwayland is there), because Wayland clients cannot place
// their floating panels.
void choosePlatform();

// Whether choosePlatform() named xcb itself, as a preference the user never
// made: the start may then fall back to Wayland.
bool xcbIsOwnPreference();

// Xwayland: X11 clients in a Wayland session, where the compositor draws the
// frames and the X window manager reports none.
bool isXwayland();

// After choosePlatform(): whether the platform the application will run on has
// a display to connect to (a platform the user chose other than xcb or
// Wayland, such as offscreen, counts as one). Without it the application
// object cannot be made.
bool hasDisplay();

}
