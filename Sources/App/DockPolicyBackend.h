#pragma once

#include <functional>

// What the task-bar presence policy acts on: the application's presence
// (regular: its windows appear in the task bar and window switcher; accessory:
// it lives in the tray only), its windows and the "showDockIcon" preference.
// The application's backend works on the real windows; tests use a fake.
class DockPolicyBackend {
public:
    enum class Policy { regular, accessory };

    virtual ~DockPolicyBackend() = default;

    virtual Policy policy() const = 0;
    virtual void setPolicy(Policy policy) = 0;
    // Brings the application to the front, ignoring other applications.
    virtual void activate() = 0;
    // The "showDockIcon" preference (absent reads false).
    virtual bool showDockIcon() const = 0;
    // Closes every visible titled window, ordering out one that stays visible;
    // answers whether a titled window is visible all the same.
    virtual bool closeTitledWindows() = 0;
    // Whether a user window other than `except` (a window handle, or null) is visible.
    virtual bool userWindowVisible(const void* except) const = 0;
    // Runs `block` on a later turn of the main loop.
    virtual void later(std::function<void()> block) = 0;
};
