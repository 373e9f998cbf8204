/*
 * Starts the application's services one after another and shuts them down again. launch() awaits
 * the command-line setup, opens the control socket, loads the configuration and then creates the
 * ServerProcess. That process is handed to m_lifecycle, through which commands arriving on the
 * socket reach it. A VornError in one of these steps is logged rather than passed on, so
 * m_controlServer and m_server may each stay null.
 */
#include "Server/ServerBootstrap.h"

#include "Config/AppConfig.h"
#include "Config/CLIPathPromptPresenting.h"
#include "Config/ShellEnvWriter.h"
#include "Server/AppControlServer.h"
#include "Server/PythonRuntime.h"
#include "Server/ServerProcess.h"
#include "Server/SignalHandlers.h"
#include "Shared/Log.h"
#include "Shared/TestHarness.h"

#include <QDir>

namespace {

// A signal leaves the child 5 seconds, an orderly quit 8.
constexpr auto kSignalReapLimit = std::chrono::seconds(5);
constexpr auto kQuitReapLimit = std::chrono::seconds(8);

}

ServerBootstrap::ServerBootstrap(StartupNoticePresenting* presenter, CLIPathPromptPresenting* cliPathPrompt,
                                 QObject* parent)
    : QObject(parent)
    , m_presenter(presenter)
    , m_cliPathPrompt(cliPathPrompt)
{
}

// Defined here because the unique_ptr members need the complete AppControlServer and ServerProcess
// types to delete them.
ServerBootstrap::~ServerBootstrap() = default;

QCoro::Task<> ServerBootstrap::launch()
{
    // Processes the test harness starts leave the user's shell files and
    // control socket alone.
    if (!TestHarness::isActive()) {
        auto shim = setUpCLIShim();
        co_await std::move(shim);
        startControlServer();
    }
    const AppConfig config = AppConfig::load();
    // Only a note in the log; the loaded configuration is used either way.
    if (!AppConfig::hasExistingConfig())
        qCInfo(lcApp).noquote() << "Vorn: no settings.json under" << config.basePath
                                << "yet; the server starts with the default configuration";
    bootstrapServer(config);
}

QCoro::Task<> ServerBootstrap::setUpCLIShim()
{
    CLISetupResult result;
    try {
        result = ShellEnvWriter::ensureCLIShim(PythonRuntime::bundlePath());
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: CLI shim setup failed —" << error.description();
        co_return;
    }
    // Without a presenter the shim is still set up, but its result is not shown.
    if (!m_cliPathPrompt)
        co_return;
    auto handling = CLISetupPrompt::handleCLISetupResult(result, *m_cliPathPrompt);
    co_await std::move(handling);
}

void ServerBootstrap::startControlServer()
{
    auto control = std::make_unique<AppControlServer>(
        QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("control.sock")));
    // Set before start(), so that the first command already finds its handler.
    control->setHandler(&m_handler);
    try {
        control->start();
        // Kept only once start() has returned. If it throws, the local object is destroyed and the
        // member stays null, which shutdown() allows for.
        m_controlServer = std::move(control);
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: app-control server failed to start —" << error.description();
    }
}

void ServerBootstrap::bootstrapServer(const AppConfig& config)
{
    try {
        // Throws when no interpreter is found. m_server and the lifecycle's server then stay
        // unset, and control commands are answered as unavailable.
        const PythonRuntime runtime = PythonRuntime::resolve();
        m_server = std::make_unique<ServerProcess>(runtime, config.bindAddress, config.port, config.basePath);
        m_server->setStartupNoticePresenter(m_presenter);
        // Connected before start(), so the first state change is logged, and after m_server is
        // assigned, because logState dereferences it.
        connect(m_server.get(), &ServerProcess::stateDidChange, this, &ServerBootstrap::logState);
        m_lifecycle.setServer(m_server.get());
        // The shared signal handlers may outlive this object. A QPointer turns null when the
        // process object is destroyed, so the callback then does nothing.
        QPointer<ServerProcess> server = m_server.get();
        SignalHandlers::shared().install([server] {
            if (server)
                server->reapSync(kSignalReapLimit);
        });
        if (config.autoStartOnLaunch)
            m_server->start();
    } catch (const VornError& error) {
        qCWarning(lcApp).noquote() << "Vorn: server bootstrap failed —" << error.description();
    }
}

void ServerBootstrap::logState() const
{
    const ServerProcess::State& state = m_server->state();
    QString line = QStringLiteral("Vorn: server %1").arg(state.name());
    if (state.pid > 0)
        line += QStringLiteral(" pid=%1").arg(state.pid);
    if (!state.message.isEmpty())
        line += QStringLiteral(" — ") + state.message;
    // The address is formatted on its own before it is appended, so a % in the state's message is
    // never taken for a place marker.
    line += QStringLiteral(" at %1:%2").arg(AppConfig::connectableHost(m_server->bindAddress())).arg(m_server->port());
    qCInfo(lcApp).noquote() << line;
}

void ServerBootstrap::shutdown()
{
    // The socket closes first, so no command can start the server again while it is being reaped.
    if (m_controlServer)
        m_controlServer->stop();
    if (m_server)
        m_server->reapSync(kQuitReapLimit);
}
