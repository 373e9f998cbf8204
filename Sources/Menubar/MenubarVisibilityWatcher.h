#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// Checks once, shortly after launch, that the tray icon has somewhere to
// show. When it has not, recreates it once and checks again a second later;
// when it is still hidden, shows one alert (which also opens the main
// window, the user's only way in). A desktop whose tray has not come up yet
// (its panel registers after the applications it autostarts) is not one
// that hides the icon: while the tray is pending the check waits for it, up
// to a limit, before it probes. Every probe and decision goes to the tray's
// log. Main thread only.
class MenubarVisibilityWatcher : public QObject {
    Q_OBJECT
public:
    struct Probe {
        bool hidden = false;
        QString description;  // for the log
    };

    // The probe answers asynchronously: it asks the session bus, which must not block the tray.
    using Prober = std::function<QCoro::Task<Probe>()>;

    MenubarVisibilityWatcher(Prober probe, std::function<void()> recreate,
                             std::function<void()> showHiddenAlert, QObject* parent = nullptr);

    void scheduleInitialCheck(std::chrono::milliseconds delay);
    QCoro::Task<> checkOnce();
    void setRecheckDelay(std::chrono::milliseconds delay) { m_recheckDelay = delay; }
    // `pending` tells whether the desktop's tray has yet to appear; the check
    // waits up to `limit` for trayMayHaveAppeared() to find it there.
    void setTrayPending(std::function<bool()> pending, std::chrono::milliseconds limit);
    // Something changed that may have brought the tray (a host registered).
    void trayMayHaveAppeared();

    bool didCheckOnce() const { return m_didCheckOnce; }
    bool didRecreate() const { return m_didRecreate; }
    bool didAlertOnce() const { return m_didAlertOnce; }

private:
    QCoro::Task<> probeAndDecide();
    void stopWaiting(const QString& why);
    QCoro::Task<> recheck();
    void alertOnce();

    Prober m_probe;
    std::function<void()> m_recreate;
    std::function<void()> m_showHiddenAlert;
    std::chrono::milliseconds m_recheckDelay {1000};
    std::function<bool()> m_trayPending;
    std::chrono::milliseconds m_trayWaitLimit {0};
    QTimer* m_trayWait = nullptr;  // running while the check waits for the tray
    bool m_didCheckOnce = false;
    bool m_didRecreate = false;
    bool m_didAlertOnce = false;
};
