/*
 * Joins the tray icon, its menu, the metric and system items and their popovers to the
 * application's services. Server actions from the menu go out through the lifecycle, and signals
 * of the controller come back as syncs of the items. A watcher probes whether the icon is hidden
 * and, if so, has a notice shown; a later registration of the icon can close that notice again.
 * Much of the work runs in coroutines that nobody awaits, so they hold QPointers and test them
 * after a wait before touching the item.
 */
#include "Menubar/MenubarStatusItem.h"

#include "AppView/AppServices.h"
#include "Menubar/MenubarIconRecovery.h"
#include "Menubar/MenubarLog.h"
#include "Menubar/MenubarPopover.h"
#include "Menubar/MenubarTrayProbe.h"
#include "Menubar/StatusNotifierWatch.h"
#include "Menubar/TrayItem.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QPointer>

namespace {

// Runs one lifecycle operation to its end, logging a refusal the way the menu words it.
QCoro::Task<> runLogged(QPointer<AppServices> services, const char* failure,
                        std::function<QCoro::Task<>(ServerLifecycle&)> operation)
{
    // The operation is a by-value parameter, so the coroutine frame keeps the callable alive while
    // it runs. The callers below drop the returned task, which makes this the place where a
    // VornError has to end.
    if (!services)
        co_return;
    try {
        auto running = operation(services->lifecycle());
        co_await running;
    } catch (const VornError& error) {
        qCWarning(lcMenubar).noquote() << failure << error.description();
    }
}

} // namespace

// The callbacks are copied into throughLifecycle(), not moved, because the body still takes three
// of them afterwards.
MenubarStatusItem::MenubarStatusItem(AppServices& services, ServerProcess* server, AppConfig config,
                                     std::optional<QString> lastError, MenubarController::Callbacks callbacks,
                                     QObject* parent)
    : QObject(parent)
    , m_controller(std::make_unique<MenubarController>(server, std::move(config), std::move(lastError),
                                                       &services.client(), &services.cookieJar(),
                                                       throughLifecycle(services, callbacks), &m_desktop, &m_alerts))
    , m_tray(std::make_unique<MenubarTray>(*m_controller))
{
    connectItems(callbacks.openAppearanceSettings);
    startVisibilityWatcher(callbacks.openAppView, callbacks.claimTrayHiddenAlert);
}

void MenubarStatusItem::startVisibilityWatcher(std::function<void()> openAppView,
                                               std::function<bool()> claimHiddenAlert)
{
    // The hidden callback calls out to the application before it uses the item, so it goes through
    // a guarded pointer and not through this.
    const QPointer<MenubarStatusItem> self(this);
    m_watcher = std::make_unique<MenubarVisibilityWatcher>(
        [this] { return settledProbe(m_tray->trayIcon()); }, [this] { m_tray->recreateIcon(); },
        [self, openAppView, claimHiddenAlert] {
            // A claim that returns false suppresses both the window and the notice. A missing
            // claim function counts as consent.
            if (claimHiddenAlert && !claimHiddenAlert())
                return;
            // Without a tray the window is the user's only way in.
            if (openAppView)
                openAppView();
            if (self)
                self->presentHiddenAlert();
        });
    // Panels register their tray host after the applications they autostart.
    StatusNotifierWatch& watch = StatusNotifierWatch::shared();
    // Passed as a function and not as a value, because a host can register at any time after this
    // line.
    m_watcher->setTrayPending([&watch] { return !watch.hasHost(); }, std::chrono::seconds(30));
    connect(&watch, &StatusNotifierWatch::hostChanged, m_watcher.get(),
            &MenubarVisibilityWatcher::trayMayHaveAppeared);
    // This fires for ordinary registrations as well; the handler returns at once when no hidden
    // notice is open.
    connect(m_tray->trayIcon(), &TrayItem::registrationChanged, this, [this] { closeHiddenAlertIfShown(); });
    m_watcher->scheduleInitialCheck(std::chrono::seconds(3));
}

// The icon is taken as a QPointer because it can be deleted during the wait; the probe then
// receives null instead of a dangling pointer.
QCoro::Task<MenubarVisibilityWatcher::Probe> MenubarStatusItem::settledProbe(QPointer<TrayItem> icon)
{
    // An icon made a moment ago registers over the bus a moment later: probe the tray, not that moment.
    auto settling = MenubarTrayProbe::settle(icon, std::chrono::seconds(2));
    co_await settling;
    auto probing = MenubarTrayProbe::probe(icon);
    co_return co_await probing;
}

QCoro::Task<> MenubarStatusItem::presentHiddenAlert()
{
    // Set before the wait, since closeHiddenAlertIfShown() runs while this coroutine is suspended
    // and acts only on a raised flag.
    m_hiddenAlertOpen = true;
    const QPointer<MenubarStatusItem> self(this);
    auto presenting = presentIconNotice(MenubarIconRecovery::hiddenTitle(),
                                        MenubarIconRecovery::hiddenText(MenubarIconRecovery::currentDesktop()),
                                        true);
    co_await presenting;
    if (self)
        m_hiddenAlertOpen = false;
}

QCoro::Task<> MenubarStatusItem::closeHiddenAlertIfShown()
{
    // Only presentHiddenAlert() raises this flag, so the notice shown by restoreIcons() is not
    // closed from here.
    if (!m_hiddenAlertOpen)
        co_return;
    const QPointer<MenubarStatusItem> self(this);
    // The same test as the check that opened it: over the bus, registered with
    // a host; as the fallback icon, in an XEmbed tray that came late.
    const QPointer<TrayItem> icon = m_tray->trayIcon();
    auto probing = MenubarTrayProbe::probe(icon);
    const MenubarVisibilityWatcher::Probe probe = co_await probing;
    // The flag is tested again after the wait: the user may have answered meanwhile, or another
    // registration change may have started a second probe that closed the notice first.
    if (!self || !m_hiddenAlertOpen || probe.hidden || !icon)
        co_return;
    MenubarLog::write(icon->usesStatusNotifier()
                          ? QStringLiteral("hidden alert closed: the tray icon is registered with a host")
                          : QStringLiteral("hidden alert closed: the tray icon is in an XEmbed tray"));
    // Lowered before the notice is closed, so that another probe still under way finds nothing
    // left to do.
    m_hiddenAlertOpen = false;
    m_alerts.closeIconNotice();
}

QCoro::Task<> MenubarStatusItem::restoreIcons()
{
    // The main icon is recreated by the tray itself on the same request.
    MenubarLog::write(QStringLiteral("restore requested from Appearance settings"));
    m_metricItems->rebuild();
    m_systemItems->rebuild();
    const QPointer<MenubarStatusItem> self(this);
    // Probing after the rebuild makes the notice describe the new state. The result picks the
    // text, and the log is offered only when the icon is still hidden.
    auto probing = settledProbe(m_tray->trayIcon());
    const MenubarVisibilityWatcher::Probe probe = co_await probing;
    if (!self)
        co_return;
    MenubarLog::write(QStringLiteral("restore: rebuilt tray icons; probe: ") + probe.description);
    auto presenting = presentIconNotice(MenubarIconRecovery::restoreTitle(),
                                        MenubarIconRecovery::restoreText(MenubarIconRecovery::currentDesktop(),
                                                                         probe.hidden),
                                        probe.hidden);
    co_await presenting;
}

QCoro::Task<> MenubarStatusItem::presentIconNotice(QString title, QString text, bool offerLog)
{
    const QPointer<MenubarStatusItem> self(this);
    auto asking = m_alerts.presentIconNotice(std::move(title), std::move(text), offerLog);
    const bool viewLog = co_await asking;
    // The inner callback has its own copy of the guarded pointer and tests it again, so it does
    // not depend on this coroutine still being there.
    if (viewLog && self)
        MenubarLog::open([self](const QUrl& url) {
            if (self)
                self->m_desktop.openURL(url);
        });
}

void MenubarStatusItem::connectItems(std::function<void()> openAppearanceSettings)
{
    MenubarController& controller = *m_controller;
    m_metricItems = std::make_unique<MenubarMetricItemsController>(
        controller.metricsStore(), std::move(openAppearanceSettings),
        [&controller] { controller.trigger(QStringLiteral("webDashboard")); });
    m_systemItems = std::make_unique<SystemMenubarItemsController>();
    // One statistics popover at a time, and none over an open menu.
    m_metricItems->setWillShowPopover([this] { m_systemItems->closePopover(); });
    m_systemItems->setWillShowPopover([this] { m_metricItems->closeAllPopovers(); });
    connect(&m_tray->menu(), &QMenu::aboutToShow, this, &MenubarStatusItem::closeAllPopovers);

    const MenubarMetricsStore& store = controller.metricsStore();
    for (auto change : {&MenubarMetricsStore::ratesChanged, &MenubarMetricsStore::serverIsRunningChanged})
        connect(&store, change, m_metricItems.get(), &MenubarMetricItemsController::sync);
    connect(&controller, &MenubarController::metricPreferencesApplied, this, [this] {
        m_metricItems->sync();
        m_systemItems->sync();
    });
    connect(&controller, &MenubarController::systemSampled, this, [this] {
        // The snapshot goes in before sync(); the other way round the items would be synced
        // against the previous sample.
        m_systemItems->setLastSnapshot(m_controller->lastSystemSnapshot());
        m_systemItems->sync();
    });
    connect(&controller, &MenubarController::systemCardsRequested, this, [this] {
        TrayItem* icon = m_tray->trayIcon();
        // With no icon the anchor is an empty rectangle, which MenubarPopover takes as an unknown
        // place and replaces with a likely one.
        m_systemItems->showCards(allSystemStatKinds(), icon ? icon->anchor() : QRect());
        // No system item need be on: the cards keep the sampling going while they show.
        m_controller->setSystemCardsShown(m_systemItems->popover()->isVisible());
    });
    connect(m_systemItems->popover(), &MenubarPopover::closed, this,
            [this] { m_controller->setSystemCardsShown(false); });
    connect(&controller, &MenubarController::statusItemRebuildRequested, this, [this] { restoreIcons(); });
    // The connections above report changes from now on, so the state that already exists is
    // applied once by hand. As in the sampling handler, the snapshot precedes the sync.
    m_metricItems->sync();
    m_systemItems->setLastSnapshot(controller.lastSystemSnapshot());
    m_systemItems->sync();
}

void MenubarStatusItem::closeAllPopovers()
{
    m_metricItems->closeAllPopovers();
    m_systemItems->closePopover();
}

MenubarStatusItem::~MenubarStatusItem() = default;

QCoro::Task<> MenubarStatusItem::startReporting(QPointer<AppServices> services, QPointer<MenubarStatusItem> self)
{
    if (!services)
        co_return;
    // The refusal is carried out of the try block and reported only if the item outlived the
    // start. The start itself depends on the services alone, so losing the item during it loses
    // just the report.
    std::optional<QString> refusal;
    try {
        auto starting = services->lifecycle().start();
        co_await starting;
    } catch (const VornError& error) {
        refusal = error.description();
    }
    if (refusal && self)
        self->m_controller->reportStartFailure(*refusal);
}

// Replaces the three server actions and hands the other callbacks back untouched. It is called
// while the constructor is still initializing members: the QObject base exists, so a QPointer to
// this can be formed, but members should not be read here, only in the callbacks later.
MenubarController::Callbacks MenubarStatusItem::throughLifecycle(AppServices& services,
                                                                 MenubarController::Callbacks callbacks)
{
    const QPointer<AppServices> weak(&services);
    // Always a start in the lifecycle's turn; a refusal (say, an invalid port) is shown, not only logged.
    const QPointer<MenubarStatusItem> self(this);
    // The services are held weakly, so an action that comes after they are gone does nothing.
    callbacks.startServer = [weak, self] { startReporting(weak, self); };
    callbacks.stopServer = [weak] {
        runLogged(weak, "Vorn: stop failed \u2014", [](ServerLifecycle& lifecycle) { return lifecycle.stop(); });
    };
    callbacks.forceRestartServer = [weak] {
        runLogged(weak, "Vorn: force-restart failed \u2014", [](ServerLifecycle& lifecycle) {
            // Inside its turn the server is called directly: the queue keeps others out meanwhile.
            return lifecycle.run([&lifecycle]() -> QCoro::Task<> {
                // The server is looked up inside the turn, since an operation queued ahead may
                // have changed it. With no server the restart ends quietly and nothing is logged.
                ServerProcess* server = lifecycle.server();
                if (!server)
                    co_return;
                auto restarting = server->forceRestart();
                co_await restarting;
            });
        });
    };
    return callbacks;
}
