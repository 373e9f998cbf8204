#pragma once

#include <QString>

#include <sys/types.h>

// A private X desktop for one test process: Xvfb on a display it chooses
// itself (-displayfd, so parallel runs never collide) with openbox managing
// it. The process's DISPLAY points at it while it lives. `screen` is Xvfb's
// WIDTHxHEIGHTxDEPTH.
class X11Desktop {
public:
    explicit X11Desktop(const char* screen = "1280x800x24");
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool ready() const { return !m_display.isEmpty(); }
    const QString& display() const { return m_display; }

    // Waits (after the application exists) until openbox manages the screen.
    bool waitForWindowManager() const;

private:
    pid_t m_xvfb = 0;
    pid_t m_openbox = 0;
    QString m_display;
};
