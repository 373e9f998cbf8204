#include "Welcome/AppWelcomeServices.h"

#include "AppView/AppServices.h"
#include "Net/VORNClient.h"

#include <algorithm>

namespace {

constexpr auto kReapLimit = std::chrono::seconds(5);

}

AppWelcomeServices::AppWelcomeServices(AppServices& services, RuntimeResolver resolveRuntime)
    : services(services), resolveRuntime(std::move(resolveRuntime))
{
}

AppWelcomeServices::~AppWelcomeServices()
{
    for (const auto& server : owned) {
        if (services.server() == server.get())
            services.bind(nullptr);
        server->reapSync(kReapLimit);
    }
}

AppConfig AppWelcomeServices::config() const
{
    return services.config();
}

void AppWelcomeServices::adoptConfig(const AppConfig& config)
{
    services.setConfig(config);
    VORNClient& client = services.client();
    client.setHost(AppConfig::connectableHost(config.bindAddress));
    client.setPort(config.port);
    client.setApiKey(config.apiKey);
}

VORNClient& AppWelcomeServices::client()
{
    return services.client();
}

ServerProcess* AppWelcomeServices::createServer(const AppConfig& config)
{
    owned.push_back(std::make_unique<ServerProcess>(resolveRuntime(), config.bindAddress, config.port, config.basePath));
    return owned.back().get();
}

void AppWelcomeServices::bind(ServerProcess* server)
{
    services.bind(server);
}

QCoro::Task<ServerProcess::StartResult> AppWelcomeServices::start(ServerProcess* server)
{
    if (services.server() != server)
        services.bind(server);
    auto starting = services.lifecycle().start();
    co_return co_await starting;
}

QCoro::Task<> AppWelcomeServices::discard(ServerProcess* server)
{
    std::unique_ptr<ServerProcess> gone = release(server);
    if (!gone)
        co_return;
    if (services.server() == server) {
        auto stopping = services.lifecycle().stop();
        co_await stopping;
        services.bind(nullptr);
    }
    gone->reapSync(kReapLimit);
}

std::unique_ptr<ServerProcess> AppWelcomeServices::release(ServerProcess* server)
{
    const auto found = std::find_if(owned.begin(), owned.end(), [server](const auto& each) { return each.get() == server; });
    if (found == owned.end())
        return nullptr;
    std::unique_ptr<ServerProcess> taken = std::move(*found);
    owned.erase(found);
    return taken;
}
