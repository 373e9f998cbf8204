#pragma once

#include <QWidget>

#include <functional>

// A screen that may hold the user back before the main window shows another
// section, closes or the application quits: it asks, and runs `leave` itself
// if the user then lets it go.
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;

    // True when the screen holds the leaving back (and may call `leave` later).
    virtual bool holdsLeaving(std::function<void()> leave) = 0;

    // True when nothing on `screen` holds the leaving back, so the caller goes on now.
    static bool letsGo(QWidget* screen, std::function<void()> leave)
    {
        auto* guard = dynamic_cast<LeaveGuard*>(screen);
        return !guard || !guard->holdsLeaving(std::move(leave));
    }
};
