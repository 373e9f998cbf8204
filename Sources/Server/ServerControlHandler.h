#pragma once

#include "Server/AppControlHandling.h"

#include <QObject>

class ServerLifecycle;

// Answers the control socket's commands against the managed server: status,
// start, stop and restart, each reply carrying the server's state, child,
// host and port as the command left them. Without a server every command is
// answered "unavailable". Commands that act go through the lifecycle queue,
// so they wait for an operation another surface started.
class ServerControlHandler : public QObject, public AppControlHandling {
    Q_OBJECT
public:
    explicit ServerControlHandler(ServerLifecycle& lifecycle, QObject* parent = nullptr)
        : QObject(parent), m_lifecycle(lifecycle) {}

    QCoro::Task<AppControlServer::Response> handleAppControl(AppControlServer::Command command) override;

private:
    AppControlServer::Response reply(bool ok, const QString& status,
                                     std::optional<QString> message = std::nullopt) const;
    QCoro::Task<AppControlServer::Response> startReply(bool restart);

    ServerLifecycle& m_lifecycle;
};
