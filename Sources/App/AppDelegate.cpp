#include "App/AppDelegate.h"

#include "App/QtDockPolicyBackend.h"
#include "App/RelaunchHelper.h"
#include "App/SingleInstance.h"
#include "App/WelcomeFlow.h"
#include "App/WindowActivation.h"
#include "AppView/AppView.h"
#include "AppView/AskAIControlling.h"
#include "Config/ShellEnvWriter.h"
#include "Menubar/TrayItem.h"
#include "Net/VORNClient.h"
#include "Server/AppControlServer.h"
#include "Server/PythonRuntime.h"
#include "Server/ServerProcess.h"
#include "Server/SignalHandlers.h"
#include "Shared/IdleMemory.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/PendingActivation.h"
#include "Shared/PendingWrites.h"
#include "Shared/TestHarness.h"
#include "Theme/DrawingCaches.h"
#include "Widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

namespace {

constexpr auto kQuitReapLimit = std::chrono::seconds(8);
// How long a quit waits for edits on their way to the server.
constexpr auto kQuitSaveLimit = std::chrono::seconds(3);
constexpr auto kSignalReapLimit = std::chrono::seconds(5);

std::unique_ptr<QtDockPolicyBackend> makeDockBackend()
{
    return std::make_unique<QtDockPolicyBackend>();
}

}

AppDelegate::AppDelegate(AppSeams seams, const AppServicesFactories& factories, QObject* parent)
    : QObject(parent)
    , m_seams(std::move(seams))
    , m_services(AppConfig::defaults(), nullptr, factories)
    , m_controlHandler(m_services.lifecycle())
    , m_dockPolicy(makeDockBackend())
    , m_exit([](int status) { QCoreApplication::exit(status); })
{
    m_closedWindowRelease.setSingleShot(true);
    m_closedWindowRelease.setInterval(m_seams.closedWindowKept);
    connect(&m_closedWindowRelease, &QTimer::timeout, this, &AppDelegate::releaseClosedMainWindow);
    QtDockPolicyBackend& backend = dockBackend();
    QPointer<AppDelegate> self = this;
    backend.userWindowBecameMain = [self] {
        if (self)
            self->m_dockPolicy.userWindowBecameMain();
    };
    backend.userWindowWillClose = [self](const void* window) {
        if (self)
            self->m_dockPolicy.userWindowWillClose(window);
    };
}

AppDelegate::~AppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    delete m_mainWindow;
}

QtDockPolicyBackend& AppDelegate::dockBackend()
{
    return static_cast<QtDockPolicyBackend&>(m_dockPolicy.backend());
}

void AppDelegate::applicationWillFinishLaunching()
{
    m_dockPolicy.applicationWillFinishLaunching();
    watchQuitRequests();
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments)
{
    m_launching.emplace(launch(LaunchArguments::parse(arguments)));
}

QCoro::Task<> AppDelegate::launch(LaunchArguments arguments)
{
    QPointer<AppDelegate> self = this;
    auto steps = launchSteps();
    co_await steps;
    if (!self)
        co_return;
    openAssistants(arguments);
    if (arguments.mainWindowLink)
        bringForward();
    // A tray-only start shows no window that would end the launcher's busy cursor.
    WindowActivation::dropUnused();
}

QCoro::Task<> AppDelegate::launchSteps()
{
    m_dockPolicy.applicationDidFinishLaunching();
    connect(&m_services, &AppServices::defaultsChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_dockPolicy.defaultsDidChange();
            // "showDockIcon" turned on with the main window hidden: it goes to the task bar.
            dockBackend().keepTaskbarEntry();
        });
    });
    installSignalReaper();
    QPointer<AppDelegate> self = this;
    m_services.relaunchApp = [self] {
        if (self)
            self->relaunch();
    };
    if (UpdateControlling* updates = m_services.updates()) {
        // An installed update replaces the application: an own quit.
        updates->terminateForUpdate = [self] {
            if (self)
                self->quit();
        };
        // The main window shows the update sheet.
        updates->presentUpdateConfirmation = [self] {
            if (self)
                self->presentAppView();
        };
    }

    if (!TestHarness::isActive()) {
        auto shim = setUpCLIShim();
        co_await shim;
        if (!self)
            co_return;
        startControlServer();
        if (AskAIControlling* askAI = m_services.askAI())
            askAI->start(m_services, [self] {
                if (self)
                    self->openAskAISettings();
            });
    }

    const AppConfig config = AppConfig::load();
    m_services.setConfig(config);
    VORNClient& client = m_services.client();
    client.setHost(AppConfig::connectableHost(config.bindAddress));
    client.setPort(config.port);
    client.setApiKey(config.apiKey);

    if (AppConfig::hasExistingConfig()) {
        windowsDecided();
        auto bootstrap = bootstrapServer(config);
        co_await bootstrap;
        if (self) {
            m_dockPolicy.scheduleAccessoryPolicyFlip();
            keepTaskbarEntryAfterLaunch();
        }
        co_return;
    }
    // A first run starts no server: the first-run window sets one up.
    qCInfo(lcApp).noquote() << "Vorn: no configuration under" << config.basePath << "— showing the first-run window";
    m_dockPolicy.backend().activate();
    presentWelcome();
    windowsDecided();
}

void AppDelegate::windowsDecided()
{
    m_windowsDecided = true;
    const bool settings = std::exchange(m_assistantSettingsWhenDecided, false);
    const bool forward = std::exchange(m_bringForwardWhenDecided, false);
    if (settings)
        openAssistantSettings();
    else if (forward)
        bringForward();
    else
        return;
    WindowActivation::dropUnused();
}

QCoro::Task<> AppDelegate::setUpCLIShim()
{
    CLISetupResult result;
    try {
        result = ShellEnvWriter::ensureCLIShim(PythonRuntime::bundlePath());
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: CLI shim setup failed —" << error.description();
        co_return;
    }
    auto handling = CLISetupPrompt::handleCLISetupResult(result, m_cliPathPrompt);
    co_await handling;
}

void AppDelegate::startControlServer()
{
    auto control = std::make_unique<AppControlServer>(
        QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("control.sock")));
    control->setHandler(&m_controlHandler);
    try {
        control->start();
        m_controlServer = std::move(control);
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: app-control server failed to start —" << error.description();
    }
}

// Installed once, for whichever server exists when a signal arrives: the one
// the launch bootstrapped or the one the first-run window started later.
void AppDelegate::installSignalReaper()
{
    QPointer<AppDelegate> self = this;
    SignalHandlers::shared().install(
        [self] {
            if (self)
                self->applicationWillTerminate(kSignalReapLimit);
        },
        [self](int status, bool saveEdits) {
            if (self)
                self->terminateForSignal(status, saveEdits);
        });
}

QCoro::Task<> AppDelegate::bootstrapServer(AppConfig config)
{
    PythonRuntime runtime;
    try {
        runtime = PythonRuntime::resolve();
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: server bootstrap failed —" << error.description();
        m_menubar = makeMenubar(nullptr, config, error.description());
        co_return;
    }
    m_server = std::make_unique<ServerProcess>(runtime, config.bindAddress, config.port, config.basePath);
    m_server->setStartupNoticePresenter(&m_startupNotice);
    connect(m_server.get(), &ServerProcess::stateDidChange, this, &AppDelegate::logServerState);
    m_menubar = makeMenubar(m_server.get(), config, std::nullopt);
    m_services.bind(m_server.get());
    if (!config.autoStartOnLaunch)
        co_return;
    QPointer<AppDelegate> self = this;
    std::optional<QString> failure;
    try {
        auto starting = m_services.lifecycle().start();
        co_await starting;
    } catch (const VornError& error) {
        failure = error.description();
    }
    if (!self || !failure)
        co_return;
    qCWarning(lcApp).noquote() << "Vorn: server bootstrap failed —" << *failure;
    // The menu keeps the server, so later starts (from any surface) show in it.
    m_menubar = makeMenubar(m_server.get(), config, failure);
}

std::unique_ptr<QObject> AppDelegate::makeMenubar(ServerProcess* server, const AppConfig& config,
                                                  std::optional<QString> lastError)
{
    m_menubar.reset();  // one tray icon at a time
    QPointer<AppDelegate> self = this;
    MenubarCallbacks callbacks;
    callbacks.openModelSettings = [self](const QString& modelID) {
        if (!self)
            return;
        self->m_services.setModelDetailID(modelID);
        self->m_services.setRequestedSection(AppSection::models);
        self->presentAppView();
    };
    callbacks.openAppView = [self] {
        if (self)
            self->presentAppView();
    };
    callbacks.openAppearanceSettings = [self] {
        if (!self)
            return;
        self->m_services.setRequestedSection(AppSection::appearance);
        self->presentAppView();
    };
    callbacks.requestQuit = [self] {
        if (self)
            self->quit();
    };
    // A rebuilt tray (the first-run window's end rebuilds it) looks for its
    // icon again, but the user is told about a hidden one only once.
    callbacks.claimTrayHiddenAlert = [self] {
        return self && !std::exchange(self->m_trayHiddenAlertShown, true);
    };
    return m_seams.makeMenubar(MenubarRequest {m_services, server, config, std::move(lastError), callbacks});
}

void AppDelegate::presentWelcome()
{
    QPointer<AppDelegate> self = this;
    m_welcome = m_seams.makeWelcome(WelcomeRequest {
        m_services, m_server.get(), [self](std::unique_ptr<ServerProcess> server) {
            if (self)
                self->welcomeDidFinish(std::move(server));
        }});
    connect(m_welcome.get(), &WelcomeFlow::willClose, this, &AppDelegate::welcomeDidClose, Qt::QueuedConnection);
    m_welcome->show();
}

void AppDelegate::welcomeDidFinish(std::unique_ptr<ServerProcess> server)
{
    m_server = std::move(server);
    if (m_server)
        connect(m_server.get(), &ServerProcess::stateDidChange, this, &AppDelegate::logServerState);
    m_menubar = makeMenubar(m_server.get(), m_services.config(), std::nullopt);
}

void AppDelegate::welcomeDidClose()
{
    if (!m_welcome)
        return;
    m_welcome.release()->deleteLater();
    if (!m_server) {
        quit();
        return;
    }
    if (m_menubar)
        m_menubar = makeMenubar(m_server.get(), m_services.config(), std::nullopt);
    m_dockPolicy.scheduleAccessoryPolicyFlip();
    keepTaskbarEntryAfterLaunch();
}

void AppDelegate::openAskAISettings()
{
    m_services.setRequestedSection(AppSection::askAI);
    presentAppView();
}

void AppDelegate::presentAppView()
{
    m_dockPolicy.presentingAppView();
    makeMainWindowIfNeeded();
    // A minimised window (parked in the task bar, or by the user) comes back
    // as it was; show() alone would leave it minimised.
    if (m_mainWindow->isMinimized())
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_closedWindowRelease.stop();
    m_mainWindow->show();
    m_mainWindow->raise();
    WindowActivation::activate(m_mainWindow);
}

void AppDelegate::keepTaskbarEntryAfterLaunch()
{
    // Only with "showDockIcon" on does the launch make the main window, so the
    // tray-only application keeps its idle cost.
    QPointer<AppDelegate> self = this;
    m_dockPolicy.backend().later([self] {
        if (!self)
            return;
        QtDockPolicyBackend& backend = self->dockBackend();
        if (!backend.showDockIcon() || backend.userWindowVisible(nullptr))
            return;
        self->makeMainWindowIfNeeded();
        backend.keepTaskbarEntry();
    });
}

void AppDelegate::makeMainWindowIfNeeded()
{
    if (!m_mainWindow) {
        m_mainWindow = m_seams.makeMainWindow(m_services);
        m_mainWindow->setObjectName(QStringLiteral("main"));
        // The close-window command: hides every window, never quits.
        auto* closeWindow = new QAction(localized("app.command.close_window", "Close Window",
                                                  "App menu command that hides all windows and leaves the taskbar"),
                                        m_mainWindow);
        closeWindow->setShortcut(QKeySequence::Quit);
        connect(closeWindow, &QAction::triggered, this, &AppDelegate::hideWindowsAndDropDockIcon);
        m_mainWindow->addAction(closeWindow);
        dockBackend().setTaskbarWindow(m_mainWindow);
        WindowPlacement::follow(m_mainWindow, WindowPlacement::Start::centred);
        if (auto* view = qobject_cast<AppView*>(m_mainWindow.data()))
            connect(view, &AppView::closed, &m_closedWindowRelease, qOverload<>(&QTimer::start));
        qCInfo(lcApp).noquote() << "Vorn: main window opened";
    }
}

void AppDelegate::releaseClosedMainWindow()
{
    // Parked in the task bar, or back on screen meanwhile: still in use. A
    // quit closes it too, and its screens still send what they hold.
    if (!m_mainWindow || m_mainWindow->isVisible() || m_quitting)
        return;
    connect(m_mainWindow, &QObject::destroyed, this, [] {
        // The pictures its screens drew, and the fonts they wrote in, are of
        // no use to the tray.
        DrawingCaches::release();
        IdleMemory::releaseSoon();
    });
    m_mainWindow->deleteLater();
    qCInfo(lcApp).noquote() << "Vorn: closed main window released";
}

void AppDelegate::hideWindowsAndDropDockIcon()
{
    m_dockPolicy.hideWindowsAndDropDockIcon();
}

void AppDelegate::handOver(const QStringList& arguments, const ActivationToken& token)
{
    PendingActivation::offer(token);
    const LaunchArguments request = LaunchArguments::parse(arguments);
    if (request.quit) {
        quit();
        return;
    }
    const bool assistantWaits = openAssistants(request);
    // Until the launch knows whether this is a first run (the shell-path
    // question may still be open), the main window would be the wrong one:
    // the question comes forward, and the launch brings its window forward
    // once decided, with the token if the question left it.
    if (request.bringsForward() && !m_windowsDecided) {
        qCInfo(lcApp) << "Vorn: a later start's window waits until the launch has chosen it";
        m_bringForwardWhenDecided = true;
        m_cliPathPrompt.bringForward();
        return;
    }
    // The launch brings the held window forward with the token once decided.
    if (assistantWaits)
        return;
    if (request.bringsForward())
        bringForward();
    // A request that brought no window forward (an assistant, a link that
    // opens nothing) still ends the launcher's busy cursor.
    WindowActivation::dropUnused();
}

bool AppDelegate::openAssistants(const LaunchArguments& arguments)
{
    AskAIControlling* askAI = m_services.askAI();
    if (!askAI)
        return false;
    bool waits = false;
    // An assistant that is off would do nothing: its settings, where it is
    // switched on, answer the launcher's action instead.
    if ((arguments.ask && !askAI->askEnabled()) || (arguments.talk && !askAI->talkEnabled())) {
        // Like a window request: until the launch knows whether this is a
        // first run, the settings' main window may be the wrong one.
        if (!m_windowsDecided) {
            qCInfo(lcApp) << "Vorn: --ask/--talk: the assistant is off; its window waits until the launch has chosen it";
            m_assistantSettingsWhenDecided = true;
            m_cliPathPrompt.bringForward();
            waits = true;
        } else {
            qCInfo(lcApp) << "Vorn: --ask/--talk: the assistant is off; opening the Ask AI settings";
            openAssistantSettings();
        }
    }
    if (arguments.ask && askAI->askEnabled()) {
        qCInfo(lcApp) << "Vorn: --ask: the Ask AI shortcut";
        askAI->askShortcut();
    }
    if (arguments.talk && askAI->talkEnabled()) {
        qCInfo(lcApp) << "Vorn: --talk: the Talk AI shortcut";
        askAI->talkShortcut();
    }
    return waits;
}

void AppDelegate::openAssistantSettings()
{
    // While the first-run window is open it is what the user is working in.
    if (m_welcome)
        bringForward();
    else
        openAskAISettings();
}

void AppDelegate::bringForward()
{
    // While the first-run window is open it is what the user is working in.
    if (m_welcome) {
        m_welcome->bringForward();
        return;
    }
    presentAppView();
}

void AppDelegate::watchQuitRequests()
{
    qApp->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session is ending: the user has already confirmed.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            requestTermination(QuitGate::Reason::reallyLogOut);
        });
    }
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        requestTermination();
        return true;
    }
    return false;
}

void AppDelegate::quit()
{
    // A value the checks refuse keeps the other unsaved edits from being sent:
    // the user is asked, as when leaving the screen, before a quit drops them.
    QPointer<AppDelegate> self = this;
    const auto quitNow = [self] {
        if (!self)
            return;
        self->m_explicitQuitRequested = true;
        self->requestTermination();
    };
    auto* window = qobject_cast<AppView*>(m_mainWindow.data());
    if (window && !window->leaveScreenThen(quitNow))
        presentAppView();
    else if (!window)
        quitNow();
}

void AppDelegate::requestTermination(std::optional<QuitGate::Reason> reason)
{
    if (!QuitGate::shouldTerminate(m_explicitQuitRequested, reason)) {
        hideWindowsAndDropDockIcon();
        return;
    }
    hideWindowsForQuit();
    terminateAfterPendingWrites(kQuitReapLimit, true);
}

void AppDelegate::terminateForSignal(int status, bool saveEdits)
{
    // A quit under way (the tray's, `--quit`) goes on, and ends with the signal's status.
    m_exitStatus = status;
    if (m_quitting)
        return;
    hideWindowsForQuit();
    terminateAfterPendingWrites(kSignalReapLimit, saveEdits);
}

QCoro::Task<> AppDelegate::terminateAfterPendingWrites(std::chrono::milliseconds reapLimit, bool saveEdits)
{
    m_quitting = true;
    QPointer<AppDelegate> self = this;
    // Edits typed but not sent go now; the quit waits for them, within a bound.
    PendingWrites& writes = PendingWrites::instance();
    if (saveEdits)
        writes.requestSave();
    if (saveEdits && writes.running() > 0) {
        auto settling = writes.settle(kQuitSaveLimit);
        if (!co_await settling)
            qCWarning(lcApp).noquote() << "Vorn: quitting before every settings change reached the server";
    }
    if (!self)
        co_return;
    applicationWillTerminate(reapLimit);
    m_exit(m_exitStatus);
}

void AppDelegate::hideWindowsForQuit()
{
    auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!gui)
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
    TrayItem::leaveTrayForQuit();
    // The unmaps would otherwise wait in the connection's buffer while the
    // main thread is blocked reaping the server; a round trip has the X
    // server carry them out first.
    if (auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>()) {
        // The offscreen platform answers too, without a connection.
        if (xcb_connection_t* connection = x11->connection())
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

void AppDelegate::applicationWillTerminate(std::chrono::milliseconds reapLimit)
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
        disconnect(app, nullptr, this, nullptr);
    }
    if (m_server)
        disconnect(m_server.get(), nullptr, this, nullptr);
    if (m_controlServer) {
        m_controlServer->stop();
        m_controlServer.reset();
    }
    if (m_singleInstance)
        m_singleInstance->close();
    if (AskAIControlling* askAI = m_services.askAI()) {
        askAI->tearDownVoice();
        askAI->flushPreferences();
        askAI->releaseHotKey();
    }
    if (m_server)
        m_server->reapSync(reapLimit);
}

void AppDelegate::relaunch()
{
    try {
        RelaunchHelper::start(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath());
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: relaunch helper failed to start:" << error.description();
        return;
    }
    quit();
}

void AppDelegate::logServerState() const
{
    const ServerProcess::State& state = m_server->state();
    QString line = QStringLiteral("Vorn: server %1").arg(state.name());
    if (state.pid > 0)
        line += QStringLiteral(" pid=%1").arg(state.pid);
    if (!state.message.isEmpty())
        line += QStringLiteral(" — ") + state.message;
    line += QStringLiteral(" at %1:%2").arg(AppConfig::connectableHost(m_server->bindAddress())).arg(m_server->port());
    qCInfo(lcApp).noquote() << line;
}
