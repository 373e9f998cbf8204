#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

#include <vector>

// This application's windows left out of a screenshot and put back exactly as
// they were. Each visible top-level window that is not minimised (a minimised
// one is not on the screen) is given an empty outline on the X server, with
// the window manager's frame around it: it stays mapped, in its place, size,
// state and stacking, and keeps the keyboard, so the window manager moves no
// focus to another application; only nothing of it is drawn and what lies
// under it shows. `restore()` gives each frame back the outline it had. While
// windows are away `isActive()` is true, so the floating panels take nothing
// the desktop does meanwhile for the user leaving them.
class OwnWindowsHidden {
public:
    OwnWindowsHidden();
    // Restores what `restore()` did not.
    ~OwnWindowsHidden();
    OwnWindowsHidden(const OwnWindowsHidden&) = delete;
    OwnWindowsHidden& operator=(const OwnWindowsHidden&) = delete;

    bool hidAny() const { return !m_windows.empty(); }
    void restore();

    static bool isActive();

private:
    struct Rectangle {
        qint16 x = 0;
        qint16 y = 0;
        quint16 width = 0;
        quint16 height = 0;
    };
    struct Away {
        quint32 outer = 0;  // the window manager's frame, or the window itself where it has none
        bool wasShaped = false;
        quint8 ordering = 0;
        std::vector<Rectangle> outline;  // its own outline, where it had one
    };

    std::vector<Away> m_windows;
    bool m_restored = false;
};
