#pragma once

class QWidget;

// Brings a window of ours forward in the way the desktop lets it. A window
// takes the keyboard only with a token from the user's own action: the one a
// launcher gave a later start, or the tray host gave for its click
// (`PendingActivation`). Under Wayland the token goes to Qt's activation
// request; without one, while another application has the keyboard, the
// application asks the compositor for a token of its own, which the
// compositor grants as it sees fit (most mark the window as wanting
// attention). Under X11 the launcher's startup notification is completed, so
// its busy cursor ends.
class WindowActivation {
public:
    static void activate(QWidget* window);
    // Once a request (or the launch) is done: drops a token no window took
    // and ends the launcher's startup notification.
    static void dropUnused();
};
