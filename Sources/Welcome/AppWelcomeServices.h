#pragma once

#include "Server/PythonRuntime.h"
#include "Welcome/WelcomeServices.h"

#include <functional>
#include <memory>
#include <vector>

class AppServices;

// The wizard's services over the application's AppServices: its configuration
// and client, its one server lifecycle queue, and the supervisors the wizard
// creates, owned here until the application takes the started one.
class AppWelcomeServices : public WelcomeServices {
public:
    using RuntimeResolver = std::function<PythonRuntime()>;

    explicit AppWelcomeServices(AppServices& services, RuntimeResolver resolveRuntime = [] { return PythonRuntime::resolve(); });
    // Reaps any server that was not handed over.
    ~AppWelcomeServices() override;

    AppConfig config() const override;
    void adoptConfig(const AppConfig& config) override;
    VORNClient& client() override;
    ServerProcess* createServer(const AppConfig& config) override;
    void bind(ServerProcess* server) override;
    QCoro::Task<ServerProcess::StartResult> start(ServerProcess* server) override;
    QCoro::Task<> discard(ServerProcess* server) override;

    // Gives up ownership of a server created here; null for any other.
    std::unique_ptr<ServerProcess> release(ServerProcess* server);

    // Reaps every server a wizard owns now; the process's exit hook.
    static void reapAllOwned();

private:
    AppServices& services;
    RuntimeResolver resolveRuntime;
    std::vector<std::unique_ptr<ServerProcess>> owned;
};
