#include "Menubar/MenubarTrayProbe.h"

#include "Menubar/StatusNotifierWatch.h"
#include "Menubar/TrayItem.h"

#include <QCoroSignal>
#include <QSystemTrayIcon>

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

QCoro::Task<> MenubarTrayProbe::settle(QPointer<TrayItem> icon, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    while (icon && icon->usesStatusNotifier() && !icon->isRegistered()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds(0))
            co_return;
        auto changed = qCoro(icon.data(), &TrayItem::registrationChanged, left);
        co_await changed;
    }
}

QCoro::Task<MenubarVisibilityWatcher::Probe> MenubarTrayProbe::probe(QPointer<TrayItem> icon)
{
    // The watch follows the watcher's answers and signals: nothing to ask the bus here.
    const bool host = StatusNotifierWatch::shared().hasHost();
    if (!icon)
        co_return MenubarVisibilityWatcher::Probe{true, QStringLiteral("hidden=true (no tray icon)")};
    const bool shown = icon->isVisible();
    if (icon->usesStatusNotifier()) {
        // A watcher alone shows nothing: the item counts once it took our registration.
        const bool registered = icon->isRegistered();
        const bool hidden = !host || !registered || !shown;
        co_return MenubarVisibilityWatcher::Probe{
            hidden, QStringLiteral("hidden=%1 sni_host=%2 registered=%3 visible=%4")
                        .arg(flag(hidden), flag(host), flag(registered), flag(shown))};
    }
    // Qt's own check asks the bus again, blocking: only needed for the fallback icon (an XEmbed tray).
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    const bool hidden = !tray || !shown;
    co_return MenubarVisibilityWatcher::Probe{hidden, QStringLiteral("hidden=%1 sni_host=%2 tray=%3 visible=%4")
                                                          .arg(flag(hidden), flag(host), flag(tray), flag(shown))};
}
