/*
 * Turns control commands into calls on the server's lifecycle and packs the outcome into a
 * Response. Status is answered at once, start and restart share startReply, and stop waits for the
 * lifecycle to finish. reply() dereferences the lifecycle's server, so it may be called only while
 * there is one; unavailable() is the answer that needs none.
 */
#include "Server/ServerControlHandler.h"

#include "Server/ServerLifecycle.h"
#include "Config/AppConfig.h"
#include "Server/ServerProcess.h"

namespace {

using Response = AppControlServer::Response;
using StartResult = ServerProcess::StartResult;

Response unavailable()
{
    // Fixed values stand in for the state, host and port, as there is no server to read them from;
    // the pid is left empty.
    return {false, QStringLiteral("unavailable"), QStringLiteral("stopped"), std::nullopt,
            QStringLiteral("127.0.0.1"), 8000,
            QStringLiteral("Managed server is unavailable. Complete the Vorn first-run setup in the app.")};
}

}

QCoro::Task<Response> ServerControlHandler::handleAppControl(AppControlServer::Command command)
{
    using Command = AppControlServer::Command;
    if (!m_lifecycle.server())
        co_return unavailable();
    switch (command) {
    case Command::status:
        co_return reply(true, QStringLiteral("ok"));
    case Command::start:
    case Command::restart: {
        auto starting = startReply(command == Command::restart);
        Response response = co_await starting;
        co_return response;
    }
    case Command::stop: {
        auto stopping = m_lifecycle.stop();
        co_await stopping;
        // Checked again because the server may have gone while this coroutine was suspended, and
        // reply() needs it.
        if (!m_lifecycle.server())
            co_return unavailable();
        co_return reply(true, QStringLiteral("stopped"), QStringLiteral("Vorn stopped"));
    }
    }
    // Reached only by a command value that matches none of the cases.
    co_return unavailable();
}

QCoro::Task<Response> ServerControlHandler::startReply(bool restart)
{
    StartResult result;
    try {
        auto starting = restart ? m_lifecycle.restart() : m_lifecycle.start();
        result = co_await starting;
    } catch (const ServerLifecycle::NoServerError&) {
        // The lifecycle reports a missing server by throwing, which gets the same answer as the
        // check in handleAppControl.
        co_return unavailable();
    } catch (const VornError& error) {
        co_return reply(false, QStringLiteral("error"), error.description());
    }
    const ServerProcess& server = *m_lifecycle.server();
    switch (result.kind) {
    case StartResult::Kind::started:
        // The status tells what the command did; how far the server has come is in the response's
        // state.
        co_return reply(true, QStringLiteral("starting"));
    case StartResult::Kind::alreadyRunning:
        co_return reply(true, QStringLiteral("running"));
    case StartResult::Kind::portConflict: {
        // The conflict may be absent, or present without a pid. Port 8000 held by 812 reads "Port
        // 8000 is in use by PID 812.", and without a pid the last word is "unknown".
        const bool known = result.conflict && result.conflict->pid;
        const QString owner = known ? QString::number(result.conflict->pid.value()) : QStringLiteral("unknown");
        co_return reply(false, QStringLiteral("port_conflict"),
                        QStringLiteral("Port %1 is in use by PID %2.").arg(server.port()).arg(owner));
    }
    }
    co_return reply(false, QStringLiteral("error"));
}

Response ServerControlHandler::reply(bool ok, const QString& status, std::optional<QString> message) const
{
    // State, pid and address are read at the time of the call, so a reply built after an await
    // shows the server as it is then.
    const ServerProcess& server = *m_lifecycle.server();
    return {ok, status, server.state().name(), server.childPID(),
            AppConfig::connectableHost(server.bindAddress()), server.port(), std::move(message)};
}
