/*
 * Decides when the application has a task-bar presence and leaves all window work to the backend.
 * Window and preference events arrive as calls; some act at once, others queue a block through
 * later() and read the preference again when it runs. A flag raised during
 * hideWindowsAndDropDockIcon() marks the closes that may drop the presence.
 */
#include "App/DockIconPolicy.h"

DockIconPolicy::DockIconPolicy(std::unique_ptr<DockPolicyBackend> backend)
    : m_backend(std::move(backend))
{
}

void DockIconPolicy::applicationWillFinishLaunching()
{
    m_backend->later([this] { m_backend->setPolicy(Policy::regular); });
}

void DockIconPolicy::applicationDidFinishLaunching()
{
    m_lastAppliedDockIconPref = m_backend->showDockIcon();
}

void DockIconPolicy::scheduleAccessoryPolicyFlip()
{
    // The preference is read inside the block, so a change made before it runs still counts.
    m_backend->later([this] {
        if (m_backend->showDockIcon())
            return;
        m_backend->setPolicy(Policy::accessory);
        m_backend->activate();
    });
}

void DockIconPolicy::hideWindowsAndDropDockIcon()
{
    // The flag must cover the whole close call, because windows report their closing while it is
    // raised.
    m_dropDockIconOnNextClose = true;
    const bool stillVisible = m_backend->closeTitledWindows();
    if (!stillVisible && !m_backend->showDockIcon())
        m_backend->setPolicy(Policy::accessory);
    m_dropDockIconOnNextClose = false;
}

void DockIconPolicy::presentingAppView()
{
    setPolicyUnlessAlready(Policy::regular);
}

void DockIconPolicy::userWindowBecameMain()
{
    setPolicyUnlessAlready(Policy::regular);
}

void DockIconPolicy::userWindowWillClose(const void* window)
{
    // Copied now, since the flag is already cleared when the queued block runs.
    const bool dropping = m_dropDockIconOnNextClose;
    m_backend->later([this, window, dropping] {
        if (m_backend->userWindowVisible(window))
            return;
        if (dropping && !m_backend->showDockIcon())
            m_backend->setPolicy(Policy::accessory);
    });
}

void DockIconPolicy::defaultsDidChange()
{
    const bool show = m_backend->showDockIcon();
    // An empty optional equals neither true nor false, so a change before the launch value is
    // stored always acts.
    if (m_lastAppliedDockIconPref == show)
        return;
    m_lastAppliedDockIconPref = show;
    if (show) {
        setPolicyUnlessAlready(Policy::regular);
        return;
    }
    // A visible window keeps the presence until the windows are hidden.
    if (m_backend->userWindowVisible(nullptr))
        return;
    setPolicyUnlessAlready(Policy::accessory);
}

void DockIconPolicy::setPolicyUnlessAlready(Policy policy)
{
    if (m_backend->policy() != policy)
        m_backend->setPolicy(policy);
}
