#pragma once

#include "AppView/AppSection.h"
#include "AppView/AppServicesFactories.h"
#include "AppView/AskAIPage.h"
#include "AppView/ModelSettingsPage.h"
#include "AppView/ServerAnchor.h"
#include "AppView/ServerLifecycle.h"
#include "AppView/UpdateControlling.h"
#include "Config/AppConfig.h"
#include "Server/ServerProcess.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QNetworkCookieJar;
class VORNClient;

// The one object that owns the application's long-lived services and carries
// navigation between screens. Screens get it at construction. Every field
// signals only when an assigned value differs from the current one.
//
// `config` is the application's copy of the server configuration; writing it
// changes nothing else (in particular not the client: whoever changes the
// endpoint or the key copies them into the client). `serverState` mirrors the
// bound server, whose endpoint changes also flow into `config` and the client.
// Start, stop, restart and endpoint or storage changes go through
// `lifecycle()`, from every surface.
class AppServices : public QObject {
    Q_OBJECT
public:
    AppServices(AppConfig config, ServerProcess* server,
                const AppServicesFactories& factories = AppServicesFactories::standard(),
                QObject* parent = nullptr);
    ~AppServices() override;

    const AppConfig& config() const { return m_config; }
    void setConfig(const AppConfig& config);
    const ServerProcess::State& serverState() const { return m_serverState; }
    void setServerState(const ServerProcess::State& state);

    // Navigation. Only requestedSection is a one-shot request (the main window
    // applies and clears it); the anchor is cleared once scrolled to; the model
    // detail and Ask AI page are the state of their sections.
    const std::optional<QString>& modelDetailID() const { return m_modelDetailID; }
    void setModelDetailID(const std::optional<QString>& id);
    const std::optional<ModelSettingsPage>& modelDetailPage() const { return m_modelDetailPage; }
    void setModelDetailPage(const std::optional<ModelSettingsPage>& page);
    const std::optional<AskAIPage>& askAIPage() const { return m_askAIPage; }
    void setAskAIPage(const std::optional<AskAIPage>& page);
    const std::optional<AppSection>& requestedSection() const { return m_requestedSection; }
    void setRequestedSection(const std::optional<AppSection>& section);
    const std::optional<ServerAnchor>& requestedServerAnchor() const { return m_requestedServerAnchor; }
    void setRequestedServerAnchor(const std::optional<ServerAnchor>& anchor);

    // Asks the tray to bring its icon back (the Appearance screen's Restore).
    void requestMenubarIconRestore() { emit menubarIconRestoreRequested(); }

    // Relaunches the application; the shell replaces it at launch.
    std::function<void()> relaunchApp = [] {};

    VORNClient& client() const { return *m_client; }
    // The application-wide session and its cookie jar: the client and the
    // tray's statistics poller share one login cookie.
    QNetworkAccessManager& network() { return m_network; }
    QNetworkCookieJar& cookieJar() const { return *m_cookieJar; }
    ServerLifecycle& lifecycle() { return m_lifecycle; }

    // Long-lived members; null until their area plugs in its factory.
    ModelsScreenVM* models() const { return m_models; }
    PresetBundleStore* presetBundle() const { return m_presetBundle; }
    ThroughputBenchScreenVM* throughputBench() const { return m_throughputBench; }
    AccuracyBenchScreenVM* accuracyBench() const { return m_accuracyBench; }
    ContextBenchScreenVM* contextBench() const { return m_contextBench; }
    AskAIControlling* askAI() const { return m_askAI.get(); }
    UpdateControlling* updates() const { return m_updates.get(); }

    // The bound server (never owned here), or null.
    ServerProcess* server() const { return m_server; }
    // Mirrors `server` (or nothing); serverState keeps its value when unbound.
    void bind(ServerProcess* server);

signals:
    void configChanged();
    void serverStateChanged();
    void modelDetailIDChanged();
    void modelDetailPageChanged();
    void askAIPageChanged();
    void requestedSectionChanged();
    void requestedServerAnchorChanged();
    // The tray should recreate its icon and items.
    void menubarIconRestoreRequested();
    // A preference changed (through the preference store).
    void defaultsChanged();

private:
    void serverStateDidChange();
    void copyEndpointIntoClient(const QString& bindAddress, qint64 port);
    void runDeferredHousekeeping();

    AppConfig m_config;
    ServerProcess::State m_serverState;
    std::optional<QString> m_modelDetailID;
    std::optional<ModelSettingsPage> m_modelDetailPage;
    std::optional<AskAIPage> m_askAIPage;
    std::optional<AppSection> m_requestedSection;
    std::optional<ServerAnchor> m_requestedServerAnchor;

    ModelsScreenVM* m_models = nullptr;
    PresetBundleStore* m_presetBundle = nullptr;
    ThroughputBenchScreenVM* m_throughputBench = nullptr;
    AccuracyBenchScreenVM* m_accuracyBench = nullptr;
    ContextBenchScreenVM* m_contextBench = nullptr;
    std::unique_ptr<AskAIControlling> m_askAI;
    std::unique_ptr<UpdateControlling> m_updates;

    QNetworkAccessManager m_network;
    QNetworkCookieJar* m_cookieJar;
    std::unique_ptr<VORNClient> m_client;
    ServerLifecycle m_lifecycle;
    QPointer<ServerProcess> m_server;
    QMetaObject::Connection m_serverWatch;
};
