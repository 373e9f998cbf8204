/*
 * Builds the tray menu as plain rows from the server's state, the updater, the fetched models and
 * the system samples, and carries out the row the user picks. Signals and timer ticks update
 * members and then call rebuildMenu(), which signals the view only when rows or icon differ.
 * trigger() turns a row's id back into an action; Start, Stop and Force Restart go to the
 * application's callback when one is set, otherwise to the server itself. One timer drives system
 * sampling, and reconcileSystemSampling() alone decides whether it runs.
 */
#include "Menubar/MenubarController.h"

#include "Menubar/MenubarMenuState.h"
#include "Updater/UpdateControlling.h"
#include "Menubar/MenubarMetricPrefs.h"
#include "Menubar/SystemStatsRows.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/Preferences.h"
#include "Shared/VornError.h"

#include <QCoroTimer>

#include <cmath>

namespace {

using Kind = MenuEntry::Kind;

// Rows carry no key equivalents: no tray host delivers keys to the tray's menu,
// and a hint that does nothing misleads.
MenuEntry item(const char* id, QString text, const char* symbol)
{
    return MenuEntry::make(QLatin1String(id), Kind::action, std::move(text), QLatin1String(symbol));
}

MenuEntry submenu(const char* id, QString text, const char* symbol, QList<MenuEntry> children)
{
    MenuEntry entry = MenuEntry::make(QLatin1String(id), Kind::submenu, std::move(text), QLatin1String(symbol));
    entry.children = std::move(children);
    return entry;
}

// Takes over visibility and enablement only, so a row hidden in one state keeps its id, text and
// place in the list.
void apply(MenuEntry& entry, const MenubarMenuState::Item& state)
{
    entry.visible = state.visible;
    entry.enabled = state.enabled;
}

} // namespace

MenubarController::MenubarController(ServerProcess* server, AppConfig config, std::optional<QString> bootstrapError,
                                     VORNClient* client, QNetworkCookieJar* cookies, Callbacks callbacks,
                                     MenubarDesktop* desktop, MenubarAlertPresenting* alerts, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_hasServer(server != nullptr)
    , m_config(std::move(config))
    , m_bootstrapError(std::move(bootstrapError))
    , m_client(client)
    , m_cookies(cookies)
    , m_callbacks(std::move(callbacks))
    , m_desktop(desktop)
    , m_alerts(alerts)
{
    connect(&m_systemStatsTimer, &QTimer::timeout, this, &MenubarController::systemSamplingTick);
    // Built before the signals below are connected, so menu() has rows as soon as the constructor
    // returns.
    rebuildMenu();
    if (m_server) {
        connect(m_server, &ServerProcess::stateDidChange, this, &MenubarController::serverStateChanged);
        connect(m_server, &ServerProcess::portConflict, this, &MenubarController::serverPortConflict);
    }
    // One switch lies outside the "menubar." prefix and is matched by its full name. With `this`
    // as context, the connection ends with the controller.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("menubar.")) || key == QLatin1String("showLiveActivityInMenuBar"))
            applyMetricPreferences();
    });
    startStatsPoller();
    applyMetricPreferences();
    if (m_bootstrapError) {
        // After construction returns, as the application's first alert.
        QTimer::singleShot(0, this, [this, message = *m_bootstrapError] {
            // The message was captured by value because serverStateChanged() may clear
            // m_bootstrapError before this timer fires. A QCoro task starts at once and goes on
            // after its object is dropped, so the alert outlives this lambda.
            auto presenting = presentServerFailureAlert(message,
                                                        AppConfig::appSupportURL() + QStringLiteral("/logs/server.log"));
            Q_UNUSED(presenting);
        });
    }
}

MenubarController::~MenubarController()
{
    // Stopping ends a request in flight; its update must not reach a controller going away.
    if (m_statsPoller) {
        // The poller is shared, so another holder may keep it alive after this object is gone.
        disconnect(m_statsPoller.get(), nullptr, this, nullptr);
        m_statsPoller->stop();
    }
}

qint64 MenubarController::port() const
{
    // m_server is a QPointer and turns null if the server is destroyed; the configured port then
    // stands in.
    return m_server ? m_server->port() : m_config.port;
}

// True implies that m_server is not null, which the link actions rely on when they use it without
// a check of their own.
bool MenubarController::serverRunning() const
{
    return m_server && m_server->state().kind == ServerProcess::State::Kind::running;
}

// Recomputes the whole menu from the current members, so callers need not work out which rows a
// change affects. Calling it with nothing changed emits nothing.
void MenubarController::rebuildMenu()
{
    // No value means there is no server object at all, which is a different case from a server
    // that is stopped.
    const std::optional<ServerProcess::State> state =
        m_server ? std::optional(m_server->state()) : std::nullopt;
    const MenubarMenuState top = MenubarMenuState::of(state, m_bootstrapError, port());

    MenuEntry header = MenuEntry::header(QStringLiteral("header"), top.headerText);
    header.tint = top.headerTint;
    MenuEntry restart = item("forceRestart", localized("menubar.item.force_restart", "Force Restart"),
                             "arrow.clockwise.circle");
    apply(restart, top.forceRestart);
    MenuEntry stop = item("stop", localized("menubar.item.stop_server", "Stop Server"), "stop.circle");
    apply(stop, top.stop);
    MenuEntry start = item("start", localized("menubar.item.start_server", "Start Server"), "play.circle");
    apply(start, top.start);

    MenuEntry models = submenu("models", localized("menubar.item.models", "Models"), "shippingbox",
                               MenubarModelsMenu::entries(serverRunning(), m_modelsFetched, m_models, m_marks,
                                                          MenubarMetricPrefs::modelLibraryScope()));
    // The enabled flags must be set before the list below is built, because the list holds copies
    // of these entries.
    MenuEntry dashboard = item("webDashboard", localized("menubar.item.web_dashboard", "Open Web Dashboard"), "globe");
    MenuEntry chat = item("chat", localized("menubar.item.chat", "Chat with Vorn"), "message");
    for (MenuEntry* entry : {&models, &dashboard, &chat})
        entry->enabled = top.needsRunningServerEnabled;

    // The update row stays in the list even with nothing to install, hidden and disabled, so the
    // rows around it keep their positions.
    MenuEntry update = item("update", localized("menubar.item.update_available", "Install Update\u2026"),
                            "arrow.down.circle");
    if (const std::optional<MenuEntry> shown = updateEntry())
        update = *shown;
    else
        update.visible = update.enabled = false;

    m_servingRows = servingStatsRows();
    QList<MenuEntry> menu = {
        header,
        MenuEntry::separator(QStringLiteral("separator.server")),
        restart,
        stop,
        start,
        models,
        MenuEntry::separator(QStringLiteral("separator.stats")),
        submenu("systemStats", localized("menubar.item.system_stats", "System Stats"), "cpu",
                SystemStatsRows::rows(m_menuSystemSnapshot)),
        submenu("servingStats", localized("menubar.item.serving_stats", "Serving Stats"), "chart.bar",
                m_servingRows),
        MenuEntry::separator(QStringLiteral("separator.web")),
        dashboard,
        chat,
        MenuEntry::separator(QStringLiteral("separator.app")),
        update,
        item("settings", localized("menubar.item.settings", "Settings\u2026"), "gearshape"),
        item("about", localized("menubar.item.about", "About Vorn"), "info.circle"),
        MenuEntry::separator(QStringLiteral("separator.quit")),
        item("quit", localized("menubar.item.quit", "Quit Vorn"), "power"),
    };
    // m_menu is replaced before the signal, so a slot that reads menu() gets the new rows.
    if (menu != m_menu) {
        m_menu = std::move(menu);
        emit menuChanged();
    }
    // Signalled apart from the rows: a new header text or statistic alone does not make the view
    // redraw its icon.
    if (top.iconFilled != m_iconFilled) {
        m_iconFilled = top.iconFilled;
        emit iconChanged();
    }
}

// No value tells rebuildMenu() to hide the row.
std::optional<MenuEntry> MenubarController::updateEntry() const
{
    if (!m_updates)
        return std::nullopt;
    const UpdateCheckState state = m_updates->state();
    using UpdateKind = UpdateCheckState::Kind;
    switch (state.kind) {
    case UpdateKind::idle:
    case UpdateKind::checking:
        return std::nullopt;
    // Progress only, so the row cannot be chosen. In the English text only %1 is replaced and the
    // last percent sign stays: 42 gives "42%".
    case UpdateKind::downloading: {
        MenuEntry entry = item("update", localized("menubar.item.downloading_update", "Downloading update\u2026 %1%")
                                             .arg(state.percent),
                               "arrow.down.circle");
        entry.enabled = false;
        return entry;
    }
    case UpdateKind::available:
    case UpdateKind::ready: {
        const QString version = state.update ? state.update->version : QString();
        MenuEntry entry = item("update", localized("menubar.item.install_update_version", "Install Vorn %1\u2026")
                                             .arg(version),
                               "arrow.down.circle");
        // An update without a download address is still announced, but its row cannot be chosen.
        entry.enabled = state.update && state.update->dmgURL.has_value();
        return entry;
    }
    }
    return std::nullopt;
}

void MenubarController::setUpdateController(UpdateControlling* updates)
{
    // The old connection goes first: a replaced controller would otherwise keep rebuilding the
    // menu, and setting the same one twice would rebuild it twice for each change.
    if (m_updates)
        disconnect(m_updates, nullptr, this, nullptr);
    m_updates = updates;
    if (m_updates)
        connect(m_updates, &UpdateControlling::stateChanged, this, &MenubarController::rebuildMenu);
    rebuildMenu();
}

void MenubarController::trigger(const QString& id)
{
    // Model rows carry a model's ID inside their own, so they are parsed here and cannot stand in
    // the fixed table below.
    if (const auto modelItem = MenubarModelsMenu::parseItemID(id)) {
        triggerModelItem(*modelItem);
        return;
    }
    const QHash<QString, std::function<void()>> actions = {
        {QStringLiteral("start"), [this] { startServer(); }},
        {QStringLiteral("stop"), [this] { stopServer(); }},
        {QStringLiteral("forceRestart"), [this] { forceRestartServer(); }},
        {QStringLiteral("webDashboard"), [this] { openWebAdmin(); }},
        {QStringLiteral("chat"), [this] { openChat(); }},
        {QStringLiteral("update"), [this] { if (m_updates) m_updates->requestUpdateConfirmation(); }},
        {QStringLiteral("settings"), [this] { if (m_callbacks.openAppView) m_callbacks.openAppView(); }},
        {QStringLiteral("about"), [this] { if (m_desktop) m_desktop->showAbout(); }},
        {QStringLiteral("quit"), [this] { if (m_callbacks.requestQuit) m_callbacks.requestQuit(); }},
        {QLatin1String(SystemStatsRows::openCardsID), [this] { emit systemCardsRequested(); }},
    };
    // An id that is not in the table, such as "header", yields an empty function; calling that
    // would throw, so it is tested first.
    if (const auto action = actions.value(id))
        action();
}

void MenubarController::startServer()
{
    // A Start the user asks for gets its answer: the same conflict again shows
    // its alert again, unless that alert is still on screen.
    if (!m_portConflictAlertOpen)
        m_lastPresentedPortConflictKey.reset();
    // With a callback set, the application decides how to start and m_server is not touched here.
    if (m_callbacks.startServer) {
        m_callbacks.startServer();
        return;
    }
    if (!m_server)
        return;
    try {
        // start() can throw, and an exception must not leave a slot and pass through Qt's event
        // loop.
        m_server->start();
    } catch (const std::exception& error) {
        qCWarning(lcMenubar).noquote() << "Vorn: start failed \u2014" << QString::fromUtf8(error.what());
    }
}

void MenubarController::stopServer()
{
    if (m_callbacks.stopServer) {
        m_callbacks.stopServer();
        return;
    }
    if (m_server) {
        // Not awaited: the menu follows the server through stateDidChange, and dropping the task
        // does not cancel the stop.
        auto stopping = m_server->stop();
        Q_UNUSED(stopping);
    }
}

void MenubarController::forceRestartServer()
{
    if (m_callbacks.forceRestartServer) {
        m_callbacks.forceRestartServer();
        return;
    }
    if (!m_server)
        return;
    // The server is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is destroyed at the end
    // of this statement, before the restart finishes.
    [](QPointer<ServerProcess> server) -> QCoro::Task<> {
        try {
            auto restarting = server->forceRestart();
            co_await restarting;
        } catch (const std::exception& error) {
            qCWarning(lcMenubar).noquote() << "Vorn: force-restart failed \u2014" << QString::fromUtf8(error.what());
        }
    }(m_server);
}

void MenubarController::serverStateChanged()
{
    // The launch's error stands until the server it came with changes state.
    m_bootstrapError.reset();
    // Shows the new state whatever its kind. A failed or stopped server needs the second rebuild
    // below, after the model data has been cleared.
    rebuildMenu();
    refreshStatsPollerEndpoint();
    if (!m_server)
        return;
    const ServerProcess::State state = m_server->state();
    using StateKind = ServerProcess::State::Kind;
    if (state.kind == StateKind::failed || state.kind == StateKind::stopped) {
        // Also makes a model listing still in flight stale, so its reply cannot refill the menu of
        // a server that is gone.
        resetModelState();
        m_metricsStore.setServerIsRunning(false);
        m_metricsStore.clearRates();
        rebuildMenu();
    }
    if (state.kind != StateKind::failed)
        return;
    // A busy port has its own alert through serverPortConflict(), so the general failure alert is
    // skipped for it. "Port 8000 is already in use" is lowered first and then matches both tests.
    const QString lower = state.message.toLower();
    if (lower.startsWith(QLatin1String("port ")) && lower.contains(QLatin1String(" in use")))
        return;
    auto presenting = presentServerFailureAlert(state.message, m_server->logURL());
    Q_UNUSED(presenting);
}

void MenubarController::menuWillOpen(MenuKind menu)
{
    if (menu == MenuKind::systemStats) {
        // The flag comes first, because both calls below depend on it: one keeps the timer
        // running, the other copies its sample into the rows. If reconcileSystemSampling() has
        // just started the timer, it has already sampled, and the direct tick falls within the 100
        // ms limit and does nothing. If the timer was running already, the direct tick brings a
        // fresh sample.
        m_systemStatsSubmenuOpen = true;
        m_menuSystemSnapshot = m_lastSystemSnapshot;
        reconcileSystemSampling();
        systemSamplingTick();
        rebuildMenu();
        return;
    }
    // Shows what is known at once; the model rows follow when the listing arrives.
    rebuildMenu();
    scheduleModelsRefresh();
}

void MenubarController::menuDidClose(MenuKind)
{
    // Cleared whichever menu closes. Sampling goes on if the cards or a tray item still need it.
    m_systemStatsSubmenuOpen = false;
    reconcileSystemSampling();
}

void MenubarController::restoreIconRequested()
{
    emit statusItemRebuildRequested();
    rebuildMenu();
}

void MenubarController::setSystemCardsShown(bool shown)
{
    if (shown == m_systemCardsShown)
        return;
    m_systemCardsShown = shown;
    reconcileSystemSampling();
}

void MenubarController::reconcileSystemSampling()
{
    // The machine is sampled only while something shows the result.
    const EnabledSystemItems items = MenubarMetricPrefs::enabledSystemItems();
    if (!m_systemStatsSubmenuOpen && !m_systemCardsShown && !items.any()) {
        m_systemStatsTimer.stop();
        return;
    }
    // The preference is in seconds: 1.5 becomes 1500 ms.
    const auto interval = std::chrono::milliseconds(std::llround(MenubarMetricPrefs::refreshInterval() * 1000));
    // Restarting a running timer would push its next tick back, so an unchanged interval leaves it
    // alone.
    if (m_systemStatsTimer.isActive() && m_systemStatsTimer.intervalAsDuration() == interval)
        return;
    m_systemStatsTimer.start(interval);
    // The first values appear at once, not after a full interval.
    systemSamplingTick();
}

void MenubarController::systemSamplingTick()
{
    // Ticks come from the timer and from direct calls, which can fall together. After a sample at
    // 0 ms, a call at 40 ms is dropped and one at 1000 ms is taken. The steady clock keeps this
    // right when the system time is changed.
    const auto now = std::chrono::steady_clock::now();
    if (m_lastSystemTickAt && now - *m_lastSystemTickAt < std::chrono::milliseconds(100))
        return;
    m_lastSystemTickAt = now;
    m_lastSystemSnapshot = m_systemStatsSampler.sample();
    // The submenu's rows follow the samples only while it is open: a closed
    // menu changed every second would be sent to the tray host every second.
    if (m_systemStatsSubmenuOpen) {
        m_menuSystemSnapshot = m_lastSystemSnapshot;
        rebuildMenu();
    }
    // Sent after the snapshot is stored, so slots can read lastSystemSnapshot().
    emit systemSampled();
}
