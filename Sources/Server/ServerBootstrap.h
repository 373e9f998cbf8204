#pragma once

#include "AppView/ServerLifecycle.h"
#include "Server/ServerControlHandler.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

struct AppConfig;
class AppControlServer;
class CLIPathPromptPresenting;
class ServerProcess;
class StartupNoticePresenting;

// The launch of the supervised server, in the order the application launches:
// the command-line shim (with at most one question about the shell path, which
// launching waits for), the control socket, the configuration, the runtime,
// the supervisor, the signal reaper and, when automatic start is on, the
// server itself. Ends with an orderly shutdown that closes the socket and
// reaps the child.
class ServerBootstrap : public QObject {
    Q_OBJECT
public:
    ServerBootstrap(StartupNoticePresenting* presenter, CLIPathPromptPresenting* cliPathPrompt,
                    QObject* parent = nullptr);
    ~ServerBootstrap() override;

    // Finishes once launching is done; a path prompt on screen holds it back.
    QCoro::Task<> launch();
    void shutdown();

    ServerProcess* server() const { return m_server.get(); }

private:
    QCoro::Task<> setUpCLIShim();
    void startControlServer();
    void bootstrapServer(const AppConfig& config);
    void logState() const;

    StartupNoticePresenting* m_presenter;
    CLIPathPromptPresenting* m_cliPathPrompt;
    ServerLifecycle m_lifecycle;
    ServerControlHandler m_handler {m_lifecycle};
    std::unique_ptr<AppControlServer> m_controlServer;
    std::unique_ptr<ServerProcess> m_server;
};
