/*
 * Holds the client and supervisors that the wizard tests run on, starting from the default
 * configuration and a Python runtime resolved from VORN_BUNDLE_DIR. A supervisor made by
 * createServer stays in `servers` until discard erases it or the destructor reaps it.
 */
#include "WelcomeTestServices.h"

#include "Support/RunTask.h"

#include <chrono>

// `current` is declared before `apiClient`, so it is already filled when the client reads it.
WelcomeTestServices::WelcomeTestServices()
    : current(AppConfig::defaults())
    , apiClient(current.bindAddress, current.port, current.apiKey)
    , runtime(PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)))
{
}

WelcomeTestServices::~WelcomeTestServices()
{
    for (const auto& server : servers)
        server->reapSync(std::chrono::seconds(5));
}

void WelcomeTestServices::adoptConfig(const AppConfig& config)
{
    current = config;
    apiClient.setHost(AppConfig::connectableHost(config.bindAddress));
    apiClient.setPort(config.port);
    apiClient.setApiKey(config.apiKey);
}

ServerProcess* WelcomeTestServices::createServer(const AppConfig& config)
{
    auto server = std::make_unique<ServerProcess>(runtime, config.bindAddress, config.port, config.basePath);
    // Probes close together, so a started server is seen running soon.
    ServerProcess::Timing timing;
    timing.healthCheckInterval = std::chrono::milliseconds(100);
    server->setTiming(timing);
    // The vector owns the supervisor; growing it moves the unique_ptr, not the object, so the
    // returned pointer stays good.
    servers.push_back(std::move(server));
    return servers.back().get();
}

QCoro::Task<ServerProcess::StartResult> WelcomeTestServices::start(ServerProcess* server)
{
    co_return server->start();
}

QCoro::Task<> WelcomeTestServices::discard(ServerProcess* server)
{
    ++discarded;
    auto stopping = server->stop(std::chrono::seconds(2));
    co_await stopping;
    server->reapSync(std::chrono::seconds(2));
    // Erasing destroys the supervisor, so the caller's pointer dangles from here on.
    std::erase_if(servers, [server](const auto& owned) { return owned.get() == server; });
}
