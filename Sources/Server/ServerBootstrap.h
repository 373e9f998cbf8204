#pragma once

#include "Server/ServerControlHandler.h"

#include <QObject>

#include <memory>

struct AppConfig;
class AppControlServer;
class ServerProcess;
class StartupNoticePresenting;

// The launch of the supervised server, in the order the application launches:
// the control socket, the configuration, the runtime, the supervisor, the
// signal reaper and, when automatic start is on, the server itself. Ends with
// an orderly shutdown that closes the socket and reaps the child.
class ServerBootstrap : public QObject {
    Q_OBJECT
public:
    explicit ServerBootstrap(StartupNoticePresenting* presenter, QObject* parent = nullptr);
    ~ServerBootstrap() override;

    void launch();
    void shutdown();

    ServerProcess* server() const { return m_server.get(); }

private:
    void startControlServer();
    void bootstrapServer(const AppConfig& config);
    void logState() const;

    StartupNoticePresenting* m_presenter;
    ServerControlHandler m_handler;
    std::unique_ptr<AppControlServer> m_controlServer;
    std::unique_ptr<ServerProcess> m_server;
};
