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

QCoro::Task<> MenubarVisibilityWatcher::checkOnce()
{
    if (m_didCheckOnce)
        co_return;
    m_didCheckOnce = true;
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
