/*
 * Runs the tray check as a chain of asynchronous steps: checkOnce may first park on a timer,
 * probeAndDecide asks the prober and recreates the icon if it is hidden, and recheck decides on
 * the alert. The three flags are set before the work they guard and are not reset here, so each
 * stage happens at most once per watcher. The caller supplies the probe, the recreation and the
 * alert as functions.
 */
#include "Menubar/MenubarVisibilityWatcher.h"

#include "Menubar/MenubarLog.h"

#include <QPointer>
#include <QTimer>

MenubarVisibilityWatcher::MenubarVisibilityWatcher(Prober probe, std::function<void()> recreate,
                                                   std::function<void()> showHiddenAlert, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_recreate(std::move(recreate))
    , m_showHiddenAlert(std::move(showHiddenAlert))
{
}

void MenubarVisibilityWatcher::scheduleInitialCheck(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, [this] { checkOnce(); });
}

void MenubarVisibilityWatcher::setTrayPending(std::function<bool()> pending, std::chrono::milliseconds limit)
{
    m_trayPending = std::move(pending);
    m_trayWaitLimit = limit;
}

QCoro::Task<> MenubarVisibilityWatcher::checkOnce()
{
    if (m_didCheckOnce)
        co_return;
    // Set before the wait begins, so a second call while the timer runs neither starts another
    // timer nor probes early.
    m_didCheckOnce = true;
    if (m_trayPending && m_trayPending()) {
        MenubarLog::write(QStringLiteral("visibility probe: no tray host yet, waiting up to %1s")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(m_trayWaitLimit).count()));
        m_trayWait = new QTimer(this);
        m_trayWait->setSingleShot(true);
        // Running out of time is no verdict: the probe still runs and decides.
        connect(m_trayWait, &QTimer::timeout, this, [this] { stopWaiting(QStringLiteral("no tray host came")); });
        m_trayWait->start(m_trayWaitLimit);
        co_return;
    }
    auto deciding = probeAndDecide();
    co_await deciding;
}

void MenubarVisibilityWatcher::trayMayHaveAppeared()
{
    // The timer pointer is non-null only during the wait, so host changes before or after it do
    // nothing here.
    if (m_trayWait && !m_trayPending())
        stopWaiting(QStringLiteral("a tray host appeared"));
}

void MenubarVisibilityWatcher::stopWaiting(const QString& why)
{
    // Deleted later: this may run inside the timer's own signal.
    m_trayWait->deleteLater();
    m_trayWait = nullptr;
    MenubarLog::write(QStringLiteral("visibility probe: ") + why);
    probeAndDecide();
}

QCoro::Task<> MenubarVisibilityWatcher::probeAndDecide()
{
    // The watcher may be destroyed while the probe is suspended; the pointer is tested before any
    // member is touched again.
    const QPointer<MenubarVisibilityWatcher> self(this);
    auto probing = m_probe();
    const Probe probe = co_await probing;
    if (!self)
        co_return;
    MenubarLog::write(QStringLiteral("visibility probe: ") + probe.description);
    if (!probe.hidden)
        co_return;
    if (m_didRecreate) {
        alertOnce();
        co_return;
    }
    m_didRecreate = true;
    m_recreate();
    MenubarLog::write(QStringLiteral("visibility probe: recreated tray icon, re-probing in 1s"));
    QTimer::singleShot(m_recheckDelay, this, [this] { recheck(); });
}

QCoro::Task<> MenubarVisibilityWatcher::recheck()
{
    const QPointer<MenubarVisibilityWatcher> self(this);
    auto probing = m_probe();
    const Probe probe = co_await probing;
    if (!self)
        co_return;
    MenubarLog::write(QStringLiteral("visibility probe: after recreate: ") + probe.description);
    if (probe.hidden)
        alertOnce();
}

void MenubarVisibilityWatcher::alertOnce()
{
    if (m_didAlertOnce)
        return;
    m_didAlertOnce = true;
    MenubarLog::write(QStringLiteral("hidden alert shown"));
    m_showHiddenAlert();
}
