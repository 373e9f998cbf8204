#pragma once

#include "AppView/AppSection.h"
#include "AppView/AppServicesFactories.h"
#include "AppView/AskAIPage.h"
#include "AppView/ModelSettingsPage.h"
#include "AppView/ServerAnchor.h"
#include "Server/ServerLifecycle.h"
#include "AppView/Utils/ServerFolderMove.h"
#include "AppView/ViewModels/Common/HeldError.h"
#include "Config/AppConfig.h"
#include "Server/PythonRuntime.h"
#include "Server/ServerProcess.h"
#include "Updater/UpdateControlling.h"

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
    // The Logs screen's error, kept across its visits: a dismissed one stays
    // away on the next visit while the log's fetch keeps failing with that text.
    HeldError& logsErrors() { return m_logsErrors; }
    UpdateControlling* updates() const { return m_updates.get(); }

    // Endpoint and storage changes of the server, each run alone through
    // lifecycle(). A change the server must see is made with it stopped.
    class BasePathChangeError : public VornError {
    public:
        enum class Kind { destinationNotEmpty, moveFailed, sameAsCurrent };
        static BasePathChangeError destinationNotEmpty(const QString& path, const QStringList& entries);
        static BasePathChangeError moveFailed(const QString& reason);
        static BasePathChangeError sameAsCurrent();
        Kind kind() const { return m_kind; }

    private:
        BasePathChangeError(Kind kind, QString description);
        Kind m_kind;
    };
    // Writes the endpoint now while the server is stopped or failed; otherwise
    // stops it, writes the endpoint and starts it again. Absent keeps a value.
    QCoro::Task<> applyServerEndpoint(std::optional<QString> host, std::optional<qint64> port);
    // Stops the server, moves the data folder and records the directories and
    // the endpoint, then starts it. Throws sameAsCurrent when neither base nor
    // directories change.
    QCoro::Task<> applyStorageChanges(std::optional<QString> basePath, std::optional<QString> modelDir,
                                      std::optional<QStringList> modelDirs, std::optional<qint64> port,
                                      std::optional<QString> host);
    // Stops and starts the bound server; nothing without one.
    QCoro::Task<> restartServer();
    // `path` under `oldBase` re-rooted at `newBase`; any other path as given.
    static QString relocate(const QString& path, const QString& oldBase, const QString& newBase);
    // Re-roots the folder keys of a settings.json that point into the old base.
    static void relocateOrphanPaths(const QString& file, const QString& oldBase, const QString& newBase);
    static QStringList cleanedModelDirs(const QStringList& dirs);
    // How a data folder moves (a seam for tests of the cross-device copy).
    ServerFolderMove::Rename renameFolder = ServerFolderMove::systemRename;
    // The application folder whose command-line tool the `vorn` shims start;
    // they are written again after a move, as the move takes ~/.vorn/bin along.
    QString cliShimBundle = PythonRuntime::bundlePath();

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
    QCoro::Task<> doApplyServerEndpoint(std::optional<QString> host, std::optional<qint64> port);
    QCoro::Task<> doApplyStorageChanges(std::optional<QString> basePath, std::optional<QString> modelDir,
                                        std::optional<QStringList> modelDirs, std::optional<qint64> port,
                                        std::optional<QString> host);
    QCoro::Task<> doRestartServer();
    QCoro::Task<> migrateBasePath(QString newBase);
    // Throws the refusal a move from `oldBase` to `newBase` meets in what can
    // be checked before anything stops or moves.
    static void refuseImpossibleMove(const QString& oldBase, const QString& newBase);
    void rewriteCLIShims() const;
    void refuseExposureWithoutKey(const std::optional<QString>& host) const;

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
    HeldError m_logsErrors;
    std::unique_ptr<UpdateControlling> m_updates;

    QNetworkAccessManager m_network;
    QNetworkCookieJar* m_cookieJar;
    std::unique_ptr<VORNClient> m_client;
    ServerLifecycle m_lifecycle;
    QPointer<ServerProcess> m_server;
    QMetaObject::Connection m_serverWatch;
};
