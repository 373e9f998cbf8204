#include "Server/ServerControlHandler.h"

#include "Config/AppConfig.h"
#include "Server/ServerProcess.h"

namespace {

using Response = AppControlServer::Response;

Response unavailable()
{
    return {false, QStringLiteral("unavailable"), QStringLiteral("stopped"), std::nullopt,
            QStringLiteral("127.0.0.1"), 8000,
            QStringLiteral("Managed server is unavailable. Complete the Vorn first-run setup in the app.")};
}

}

void ServerControlHandler::setServer(ServerProcess* server)
{
    m_server = server;
}

QCoro::Task<Response> ServerControlHandler::handleAppControl(AppControlServer::Command command)
{
    using Command = AppControlServer::Command;
    if (!m_server)
        co_return unavailable();
    switch (command) {
    case Command::status:
        co_return reply(true, QStringLiteral("ok"));
    case Command::start:
        co_return startReply();
    case Command::stop: {
        auto stopping = m_server->stop();
        co_await std::move(stopping);
        if (!m_server)
            co_return unavailable();
        co_return reply(true, QStringLiteral("stopped"), QStringLiteral("Vorn stopped"));
    }
    case Command::restart: {
        auto stopping = m_server->stop();
        co_await std::move(stopping);
        if (!m_server)
            co_return unavailable();
        co_return startReply();
    }
    }
    co_return unavailable();
}

Response ServerControlHandler::startReply()
{
    try {
        const ServerProcess::StartResult result = m_server->start();
        switch (result.kind) {
        case ServerProcess::StartResult::Kind::started:
            return reply(true, QStringLiteral("starting"));
        case ServerProcess::StartResult::Kind::alreadyRunning:
            return reply(true, QStringLiteral("running"));
        case ServerProcess::StartResult::Kind::portConflict: {
            const bool known = result.conflict && result.conflict->pid;
            const QString owner = known ? QString::number(result.conflict->pid.value()) : QStringLiteral("unknown");
            return reply(false, QStringLiteral("port_conflict"),
                         QStringLiteral("Port %1 is in use by PID %2.").arg(m_server->port()).arg(owner));
        }
        }
    } catch (const VornError& error) {
        return reply(false, QStringLiteral("error"), error.description());
    }
    return reply(false, QStringLiteral("error"));
}

Response ServerControlHandler::reply(bool ok, const QString& status, std::optional<QString> message) const
{
    return {ok, status, m_server->state().name(), m_server->childPID(),
            AppConfig::connectableHost(m_server->bindAddress()), m_server->port(), std::move(message)};
}
