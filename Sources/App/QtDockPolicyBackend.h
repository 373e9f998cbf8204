#pragma once

#include "App/DockPolicyBackend.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The task-bar presence on the real windows. On Linux a window that is shown
// has its task-bar entry and a hidden one has none, so the accessory policy is
// the state with no user window on screen; the policy is kept so the rules
// that compare against it hold. Also reports, through its two callbacks, a
// user window becoming active and one starting to close.
//
// While "showDockIcon" is on, the task-bar window (the main window) is never
// hidden by a close: it is minimised instead, "parked", so its task-bar entry
// stays and activating the entry brings it back. A parked window counts as
// closed for the rules; the accessory policy hides it.
class QtDockPolicyBackend : public QObject, public DockPolicyBackend {
    Q_OBJECT
public:
    explicit QtDockPolicyBackend(QObject* parent = nullptr);
    ~QtDockPolicyBackend() override;

    Policy policy() const override { return m_policy; }
    void setPolicy(Policy policy) override;
    void activate() override;
    bool showDockIcon() const override;
    bool closeTitledWindows() override;
    bool userWindowVisible(const void* except) const override;
    void later(std::function<void()> block) override;

    // Windows in the sense of the rules: titled (decorated, not a popup) and
    // user windows (titled and not tool windows).
    static bool isTitledWindow(const QWidget* widget);
    static bool isUserWindow(const QWidget* widget);

    // The window that keeps the task-bar entry while "showDockIcon" is on.
    void setTaskbarWindow(QWidget* window) { m_taskbarWindow = window; }
    // Minimises the task-bar window (showing it minimised when hidden) when
    // "showDockIcon" is on and no other user window is on screen.
    void keepTaskbarEntry();
    // Whether `window` is minimised by a close rather than by the user.
    bool isParked(const QWidget* window) const;

    std::function<void()> userWindowBecameMain;
    std::function<void(const void* window)> userWindowWillClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void park(QWidget* window);

    Policy m_policy = Policy::regular;
    QPointer<QWidget> m_taskbarWindow;
    QPointer<QWidget> m_parked;
};
