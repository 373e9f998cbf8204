#pragma once

#include "App/AppSeams.h"
#include "App/CLIPathPromptAlert.h"
#include "App/DockIconPolicy.h"
#include "App/LaunchArguments.h"
#include "App/QuitGate.h"
#include "App/StartupNoticeAlert.h"
#include "AppView/AppServices.h"
#include "Server/ServerControlHandler.h"
#include "Shared/ActivationToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppControlServer;
class QAction;
class QtDockPolicyBackend;
class ServerProcess;
class SingleInstance;
class WelcomeFlow;

// The root owner of the running application: AppServices, the supervised
// server, the tray menu, the control socket and the first-run window. Its
// launch ends in one of two situations: a configuration exists, so the server
// is bootstrapped and the tray is up; or none exists, so the first-run window
// is on screen and no server runs.
//
// Quitting: only a quit the application asked for itself (the tray's Quit,
// a relaunch, an update, the first-run window closed without a server) or the
// end of the session ends the process; any other request hides the windows.
// Every ending, a termination signal included, runs one bounded termination
// sequence.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // How the process ends once terminated; tests replace it.
    using Exit = std::function<void(int status)>;

    explicit AppDelegate(AppSeams seams = AppSeams::standard(),
                         const AppServicesFactories& factories = AppServicesFactories::standard(),
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    AppServices& services() { return m_services; }
    ServerProcess* server() const { return m_server.get(); }
    QObject* menubar() const { return m_menubar.get(); }
    QWidget* mainWindow() const { return m_mainWindow; }
    WelcomeFlow* welcome() const { return m_welcome.get(); }
    DockIconPolicy& dockPolicy() { return m_dockPolicy; }
    ServerControlHandler& controlHandler() { return m_controlHandler; }
    bool explicitQuitRequested() const { return m_explicitQuitRequested; }

    void setExit(Exit exit) { m_exit = std::move(exit); }
    // Closed at termination with the control socket.
    void setSingleInstance(SingleInstance* instance) { m_singleInstance = instance; }

    // The launch, from the event loop's first turn. `arguments` are the
    // process's (program name first): once launched, "--ask" and "--talk" open
    // the Ask AI panel and the Talk AI card, "vornapp://main" the main window.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const QStringList& arguments = {});

    void presentAppView();
    void hideWindowsAndDropDockIcon();
    // The arguments of a later start, handed over by the single instance:
    // "--quit" quits, "--ask" and "--talk" open the panel and the card, and
    // a start that asks nothing else (or "vornapp://main") brings the
    // application forward: the first-run window while it is open, else the
    // main window. `token` is what the later start's launcher gave it; the
    // window it brings forward takes the keyboard with it.
    void handOver(const QStringList& arguments, const ActivationToken& token = {});

    // A request to end the application; `reason` is the system's, if any.
    void requestTermination(std::optional<QuitGate::Reason> reason = std::nullopt);
    // Sets explicitQuitRequested and asks to terminate.
    void quit();
    void relaunch();

    // The termination sequence: control socket, voice teardown, Ask AI flush,
    // hot-key release, the server reaped within `reapLimit`. Runs once.
    void applicationWillTerminate(std::chrono::milliseconds reapLimit);

protected:
    // Quit requests that reach the application object pass the quit gate.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> launch(LaunchArguments arguments);
    QCoro::Task<> launchSteps();
    // True when an assistant's window waits until the launch has chosen its windows.
    bool openAssistants(const LaunchArguments& arguments);
    void openAssistantSettings();
    void bringForward();
    // Quitting: every window leaves the screen at once, before the bounded
    // wait for the server, and the display server is told so now.
    void hideWindowsForQuit();
    // Sends what the screens hold unsaved (unless `saveEdits` is false),
    // waits for it, reaps the server within `reapLimit`, then ends the event loop.
    QCoro::Task<> terminateAfterPendingWrites(std::chrono::milliseconds reapLimit, bool saveEdits);
    // A termination signal: the same way out as a quit, ending with `status`.
    void terminateForSignal(int status, bool saveEdits);
    QCoro::Task<> setUpCLIShim();
    void startControlServer();
    void installSignalReaper();
    QCoro::Task<> bootstrapServer(AppConfig config);
    std::unique_ptr<QObject> makeMenubar(ServerProcess* server, const AppConfig& config,
                                         std::optional<QString> lastError);
    void presentWelcome();
    // The launch has chosen between the first-run window and the main window;
    // a hand-over that came before then brings that window forward now.
    void windowsDecided();
    void welcomeDidFinish(std::unique_ptr<ServerProcess> server);
    void welcomeDidClose();
    void openAskAISettings();
    QtDockPolicyBackend& dockBackend();
    // Creates the main window (not shown) the first time.
    void makeMainWindowIfNeeded();
    // A main window that stays closed for the seams' time goes, and the memory it held with it.
    void releaseClosedMainWindow();
    // With "showDockIcon" on, the end of launch leaves the main window
    // minimised in the task bar.
    void keepTaskbarEntryAfterLaunch();
    void logServerState() const;
    void watchQuitRequests();

    AppSeams m_seams;
    StartupNoticeAlert m_startupNotice;
    CLIPathPromptAlert m_cliPathPrompt;
    AppServices m_services;
    ServerControlHandler m_controlHandler;
    DockIconPolicy m_dockPolicy;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<QObject> m_menubar;
    std::unique_ptr<AppControlServer> m_controlServer;
    std::unique_ptr<WelcomeFlow> m_welcome;
    QPointer<QWidget> m_mainWindow;
    QTimer m_closedWindowRelease;
    SingleInstance* m_singleInstance = nullptr;
    Exit m_exit;
    bool m_explicitQuitRequested = false;
    bool m_terminated = false;
    bool m_quitting = false;  // the termination sequence has begun
    int m_exitStatus = 0;     // 128 plus the number of a signal that ends the application
    bool m_trayHiddenAlertShown = false;  // the alert comes once per launch
    bool m_windowsDecided = false;
    bool m_bringForwardWhenDecided = false;
    bool m_assistantSettingsWhenDecided = false;  // an assistant that is off was asked for meanwhile
    std::optional<QCoro::Task<>> m_launching;
};
