/*
 * Creates server processes for the wizard and makes sure each is either handed over or reaped. A
 * server sits in two lists at once: `owned`, which holds it, and a process-wide list of plain
 * pointers that the exit hook reads. createServer enters it in both and release takes it out of
 * both. Starting and stopping go through the lifecycle queue of AppServices, which works on the
 * bound server.
 */
#include "Welcome/AppWelcomeServices.h"

#include "AppView/AppServices.h"
#include "Net/VORNClient.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr auto kReapLimit = std::chrono::seconds(5);

// Servers the wizard owns right now, reaped by an exit hook as well: a
// termination signal during a start ends the process through exit(), which
// runs no destructor of the wizard. Main thread only; never destroyed.
std::vector<ServerProcess*>& unreaped()
{
    // track registers the hook before this list first exists, so a plain static vector would be
    // destroyed at exit before the hook read it.
    static auto* servers = new std::vector<ServerProcess*>;
    return *servers;
}

void track(ServerProcess* server)
{
    // A static initialiser runs once, so the hook is registered once however many servers are
    // tracked.
    static const bool hooked = [] {
        std::atexit(&AppWelcomeServices::reapAllOwned);
        return true;
    }();
    (void)hooked;
    unreaped().push_back(server);
}

void untrack(ServerProcess* server)
{
    std::erase(unreaped(), server);
}

}

void AppWelcomeServices::reapAllOwned()
{
    for (ServerProcess* server : unreaped())
        server->reapSync(kReapLimit);
}

AppWelcomeServices::AppWelcomeServices(AppServices& services, RuntimeResolver resolveRuntime)
    : services(services), resolveRuntime(std::move(resolveRuntime))
{
}

AppWelcomeServices::~AppWelcomeServices()
{
    for (const auto& server : owned) {
        // Unbound first, so AppServices is not left pointing at a server that is destroyed with
        // `owned`.
        if (services.server() == server.get())
            services.bind(nullptr);
        server->reapSync(kReapLimit);
        untrack(server.get());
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
    // The pointer stays good when `owned` grows, because the vector moves the unique_ptrs and not
    // the servers.
    track(owned.back().get());
    return owned.back().get();
}

void AppWelcomeServices::bind(ServerProcess* server)
{
    services.bind(server);
}

QCoro::Task<ServerProcess::StartResult> AppWelcomeServices::start(ServerProcess* server)
{
    // lifecycle().start() is given no server, so the right one must be bound before the call.
    if (services.server() != server)
        services.bind(server);
    auto starting = services.lifecycle().start();
    co_return co_await starting;
}

QCoro::Task<> AppWelcomeServices::discard(ServerProcess* server)
{
    // Compares addresses only, so a pointer to a server already gone is ignored without being
    // read.
    const bool ours = std::any_of(owned.begin(), owned.end(), [server](const auto& each) { return each.get() == server; });
    if (!ours)
        co_return;
    // Still owned (and reaped at exit) while it stops.
    if (services.server() == server) {
        auto stopping = services.lifecycle().stop();
        co_await stopping;
        services.bind(nullptr);
    }
    // Looked up again because the server may have been released during the wait above; then there
    // is nothing left to reap here.
    if (std::unique_ptr<ServerProcess> gone = release(server))
        gone->reapSync(kReapLimit);
}

std::unique_ptr<ServerProcess> AppWelcomeServices::release(ServerProcess* server)
{
    const auto found = std::find_if(owned.begin(), owned.end(), [server](const auto& each) { return each.get() == server; });
    if (found == owned.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the server.
    std::unique_ptr<ServerProcess> taken = std::move(*found);
    owned.erase(found);
    untrack(taken.get());
    return taken;
}
