#pragma once

#include "AskAI/HotKeyCombo.h"

#include <functional>
#include <memory>

// The one system-wide shortcut the Ask AI controller holds, behind a small
// interface so the controller's rules can be driven without a display.
class AskAIHotKeyBinding {
public:
    virtual ~AskAIHotKeyBinding() = default;

    // Replaces any earlier registration; 0 on success, else a GlobalHotKey status.
    virtual int registerCombo(const HotKeyCombo& combo, std::function<void()> action) = 0;
    virtual void unregister() = 0;
    // Releases the shortcut for good, at termination.
    virtual void invalidate() = 0;

    // The binding over a real global shortcut (GlobalHotKey).
    static std::unique_ptr<AskAIHotKeyBinding> global();
};
