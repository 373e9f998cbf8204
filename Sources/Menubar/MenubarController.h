#pragma once

#include "Config/AppConfig.h"
#include "Menubar/MenuEntry.h"
#include "Menubar/MenubarAlertPresenting.h"
#include "Menubar/MenubarDesktop.h"
#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/MenubarModelsMenu.h"
#include "Menubar/MenubarStatsPoller.h"
#include "Menubar/SystemStatsSampler.h"
#include "Net/DTO/ModelDTO.h"
#include "Server/PortConflict.h"
#include "Server/ServerProcess.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkCookieJar;
class UpdateControlling;
class VORNClient;

// The tray's logic: the menu as plain rows (header with the server's state,
// Start / Stop / Force Restart, Models, System Stats, Serving Stats, the web
// links, the update entry, Settings…, About, Quit), the statistics poller and
// its wiring into the metric store and the supervisor's health, the Models
// submenu's fetches and optimistic marks, and the failure and port-conflict
// alerts. A view shows menu() and reports choices through trigger(). Main
// thread only; no widgets.
class MenubarController : public QObject {
    Q_OBJECT
public:
    enum class MenuKind { main, systemStats };

    // The controller's only ways into the application.
    struct Callbacks {
        std::function<void(const QString& modelID)> openModelSettings;
        std::function<void()> openAppView;
        std::function<void()> openAppearanceSettings;
        std::function<void()> requestQuit;
        // True the first time in a launch: whether the hidden-icon alert may
        // show (a rebuilt tray probes its icon again). Absent: always.
        std::function<bool()> claimTrayHiddenAlert;
        // Start, Stop and Force Restart; each defaults to the server's own call.
        std::function<void()> startServer;
        std::function<void()> stopServer;
        std::function<void()> forceRestartServer;
    };

    // `server`, `client` and `cookies` are not owned and may be absent.
    MenubarController(ServerProcess* server, AppConfig config, std::optional<QString> bootstrapError,
                      VORNClient* client, QNetworkCookieJar* cookies, Callbacks callbacks, MenubarDesktop* desktop,
                      MenubarAlertPresenting* alerts, QObject* parent = nullptr);
    ~MenubarController() override;

    const QList<MenuEntry>& menu() const { return m_menu; }
    bool iconFilled() const { return m_iconFilled; }
    void trigger(const QString& id);
    void menuWillOpen(MenuKind menu);
    void menuDidClose(MenuKind menu);
    // A start asked for from this menu was refused before the server changed
    // state (an invalid port, no runtime): the user hears why, even when the
    // same reason was shown before.
    void reportStartFailure(const QString& message);
    // The system cards (opened from the System Stats submenu) are on screen: they sample while shown.
    void setSystemCardsShown(bool shown);

    // The update entry follows this controller (not owned); without one it is hidden.
    void setUpdateController(UpdateControlling* updates);
    void applyMetricPreferences();

    MenubarMetricsStore& metricsStore() { return m_metricsStore; }
    const std::shared_ptr<MenubarStatsPoller>& statsPoller() const { return m_statsPoller; }
    bool systemSamplingActive() const { return m_systemStatsTimer.isActive(); }
    SystemStatsSampler& systemStatsSampler() { return m_systemStatsSampler; }
    const SystemStatsSnapshot& lastSystemSnapshot() const { return m_lastSystemSnapshot; }
    const QList<ModelDTO>& models() const { return m_models; }
    const MenubarModelsMenu::Marks& modelMarks() const { return m_marks; }
    bool modelsFetched() const { return m_modelsFetched; }
    QCoro::Task<> refreshModels();
    void scheduleModelsRefresh();
    // A load or unload mark that no list or reply has released by then is
    // dropped, so a load that fails later cannot leave "Loading model…" for good.
    void setModelMarkLifetime(std::chrono::milliseconds lifetime) { m_markLifetime = lifetime; }

    // The dashboard's auto-login address on the connectable host.
    static std::optional<QUrl> webAdminURL(const QString& host, qint64 port, const std::optional<QString>& apiKey,
                                           const QString& redirect);
    // http://host:port of a bind address (IPv6 in brackets, zones as %25).
    static std::optional<QUrl> baseURL(const QString& bindAddress, qint64 port);
    std::optional<QUrl> liveBaseURL() const;
    // The last `maxBytes` of a file as text; none when it cannot be read.
    static std::optional<QString> recentLogTail(const QString& path, quint64 maxBytes);
    static std::optional<QString> accessFailureHint(const QString& message, const std::optional<QString>& logTail);

signals:
    void menuChanged();
    void iconChanged();
    // The tray icon should be recreated (the Appearance screen's restore request).
    void statusItemRebuildRequested();
    // A new lastSystemSnapshot(), at the user's refresh interval while the
    // System Stats submenu is open or a system item is shown.
    void systemSampled();
    // The tray's metric switches or interval changed: the items follow.
    void metricPreferencesApplied();
    // The System Stats submenu's entry asks for the cards.
    void systemCardsRequested();

public slots:
    void restoreIconRequested();

private:
    void serverStateChanged();
    void serverPortConflict(const PortConflict& conflict);
    void statsDidUpdate();
    void rebuildMenu();
    QList<MenuEntry> servingStatsRows() const;
    std::optional<MenuEntry> updateEntry() const;
    qint64 port() const;
    bool serverRunning() const;

    void startServer();
    void stopServer();
    void forceRestartServer();
    void openWebAdmin();
    void openChat();

    void startStatsPoller();
    void refreshStatsPollerEndpoint();
    void reconcileSystemSampling();
    void systemSamplingTick();

    void triggerModelItem(const MenubarModelsMenu::ItemRef& item);
    QCoro::Task<> sendModelRequest(QString modelID, bool load);
    void resetModelState();

    QCoro::Task<> presentServerFailureAlert(QString message, QString logPath);
    QCoro::Task<> presentPortConflictAlert(PortConflict conflict);

    QPointer<ServerProcess> m_server;
    bool m_hasServer;
    AppConfig m_config;
    std::optional<QString> m_bootstrapError;
    VORNClient* m_client;
    QNetworkCookieJar* m_cookies;
    Callbacks m_callbacks;
    MenubarDesktop* m_desktop;
    MenubarAlertPresenting* m_alerts;

    MenubarMetricsStore m_metricsStore;
    std::shared_ptr<MenubarStatsPoller> m_statsPoller;
    std::optional<QUrl> m_statsPollerBaseURL;
    std::optional<QString> m_lastPresentedFailureMessage;
    std::optional<QString> m_lastPresentedPortConflictKey;
    bool m_portConflictAlertOpen = false;

    QList<ModelDTO> m_models;
    MenubarModelsMenu::Marks m_marks;
    bool m_modelsFetched = false;
    quint64 m_modelsFetchGeneration = 0;  // a new number cancels the pending fetch
    std::chrono::milliseconds m_markLifetime {std::chrono::minutes(2)};
    quint64 m_markCount = 0;
    QHash<QString, quint64> m_markTokens;  // the mark's number: a newer mark outlives an older timer

    QPointer<UpdateControlling> m_updates;
    SystemStatsSampler m_systemStatsSampler;
    SystemStatsSnapshot m_lastSystemSnapshot;
    SystemStatsSnapshot m_menuSystemSnapshot;  // what the System Stats rows show
    QTimer m_systemStatsTimer;
    bool m_systemStatsSubmenuOpen = false;
    bool m_systemCardsShown = false;
    bool m_launchMemoryReleased = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastSystemTickAt;

    QList<MenuEntry> m_menu;
    QList<MenuEntry> m_servingRows;  // the Serving Stats rows of m_menu
    bool m_iconFilled = false;
};
