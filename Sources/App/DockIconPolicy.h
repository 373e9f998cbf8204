#pragma once

#include "App/DockPolicyBackend.h"

#include <memory>
#include <optional>

// Keeps the application's task-bar presence in step with its windows and the
// "showDockIcon" preference: regular while a window is in front, accessory at
// the end of launch and when the windows are hidden through the close-window
// command or a refused quit, never accessory while "showDockIcon" is on.
// Only closes caused by hideWindowsAndDropDockIcon() drop the presence; a
// window closed with its own close button leaves it as it is.
class DockIconPolicy {
public:
    using Policy = DockPolicyBackend::Policy;

    explicit DockIconPolicy(std::unique_ptr<DockPolicyBackend> backend);

    DockPolicyBackend& backend() { return *m_backend; }

    // Launch: queues the switch to regular.
    void applicationWillFinishLaunching();
    // Launch: reads the preference as the last one applied.
    void applicationDidFinishLaunching();
    // Queues the switch to accessory unless "showDockIcon" is on.
    void scheduleAccessoryPolicyFlip();

    void hideWindowsAndDropDockIcon();
    void presentingAppView();
    void userWindowBecameMain();
    void userWindowWillClose(const void* window);
    // Any preference changed; only a new "showDockIcon" value acts.
    void defaultsDidChange();

private:
    void setPolicyUnlessAlready(Policy policy);

    std::unique_ptr<DockPolicyBackend> m_backend;
    bool m_dropDockIconOnNextClose = false;
    std::optional<bool> m_lastAppliedDockIconPref;
};
