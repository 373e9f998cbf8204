#pragma once

#include "Config/AppConfig.h"
#include "Server/ServerProcess.h"

#include <QCoroTask>

class VORNClient;

// What the first-run wizard needs of the application's services: the current
// configuration and client, the supervisor it creates, binds and starts through
// the one server lifecycle queue, and the reaping of a server a failed attempt
// leaves. A server created here is owned by the services (and so reaped at
// quit) from the moment it exists, never by the wizard.
class WelcomeServices {
public:
    virtual ~WelcomeServices() = default;

    virtual AppConfig config() const = 0;
    // Takes the saved configuration and brings the client's host, port and key in line.
    virtual void adoptConfig(const AppConfig& config) = 0;
    virtual VORNClient& client() = 0;

    // A new supervisor for the configuration. Throws VornError when the Python
    // runtime cannot be found.
    virtual ServerProcess* createServer(const AppConfig& config) = 0;
    virtual void bind(ServerProcess* server) = 0;
    // Throws what ServerProcess::start() throws.
    virtual QCoro::Task<ServerProcess::StartResult> start(ServerProcess* server) = 0;
    // Stops and reaps a server created by createServer() and forgets it.
    virtual QCoro::Task<> discard(ServerProcess* server) = 0;
};
