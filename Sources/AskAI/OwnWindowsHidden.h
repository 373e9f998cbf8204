#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

#include <optional>
#include <vector>

struct xcb_connection_t;

// This application's windows left out of a screenshot and put back exactly as
// they were. Each visible top-level window that is not minimised (a minimised
// one is not on the screen) is given an empty outline on the X server, with
// the window manager's frame around it: it stays mapped, in its place, size,
// state and stacking, and keeps the keyboard, so the window manager moves no
// focus to another application; only nothing of it is drawn and what lies
// under it shows. `restore()` gives each frame back the outline it had. While
// windows are away `isActive()` is true, so the floating panels take nothing
// the desktop does meanwhile for the user leaving them.
//
// A compositing manager may go on painting a window's last picture after its
// outline went (xcompmgr does): `transparent` also makes each window and its
// frame fully transparent (`_NET_WM_WINDOW_OPACITY` 0, which the common X
// compositors honour) and shadowless (`_COMPTON_SHADOW` 0, which picom and
// its kin honour at once; xcompmgr fades its shadow out with the opacity),
// and gives them back the values they had.
class OwnWindowsHidden {
public:
    explicit OwnWindowsHidden(bool transparent = false);
    // Restores what `restore()` did not.
    ~OwnWindowsHidden();
    OwnWindowsHidden(const OwnWindowsHidden&) = delete;
    OwnWindowsHidden& operator=(const OwnWindowsHidden&) = delete;

    bool hidAny() const { return !m_windows.empty(); }
    // Whether every frame still has the empty outline it was given. A window
    // manager gives a frame its outline anew when it resizes it (openbox does
    // for a window of no shape of its own), as it does when one of ours grows
    // while it is away.
    bool stillAway() const;
    // Gives each frame the empty outline again.
    void hideAgain();
    void restore();

    static bool isActive();
    // This application's top-level windows on the screen: visible and not minimised.
    static QList<QWindow*> shownWindows();

private:
    struct Rectangle {
        qint16 x = 0;
        qint16 y = 0;
        quint16 width = 0;
        quint16 height = 0;
    };
    struct Property {
        quint32 window = 0;
        quint32 atom = 0;
        std::optional<quint32> value;  // none: the window had no value of its own
    };
    struct Away {
        quint32 outer = 0;  // the window manager's frame, or the window itself where it has none
        std::vector<Property> properties;  // with `transparent`: the frame's and the window's opacity and shadow
        bool wasShaped = false;
        quint8 ordering = 0;
        std::vector<Rectangle> outline;  // its own outline, where it had one
    };

    void makeTransparent(xcb_connection_t* connection, Away& away, quint32 window) const;
    void restoreProperties(xcb_connection_t* connection, const Away& away) const;

    std::vector<Away> m_windows;
    quint32 m_opacityAtom = 0;
    quint32 m_shadowAtom = 0;
    bool m_restored = false;
};
