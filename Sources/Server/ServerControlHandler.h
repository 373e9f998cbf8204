#pragma once

#include "Server/AppControlHandling.h"

#include <QObject>
#include <QPointer>

class ServerProcess;

// Answers the control socket's commands against the managed server: status,
// start, stop and restart, each reply carrying the server's state, child,
// host and port as the command left them. Without a server every command is
// answered "unavailable".
class ServerControlHandler : public QObject, public AppControlHandling {
    Q_OBJECT
public:
    explicit ServerControlHandler(QObject* parent = nullptr) : QObject(parent) {}

    void setServer(ServerProcess* server);

    QCoro::Task<AppControlServer::Response> handleAppControl(AppControlServer::Command command) override;

private:
    AppControlServer::Response reply(bool ok, const QString& status,
                                     std::optional<QString> message = std::nullopt) const;
    AppControlServer::Response startReply();

    QPointer<ServerProcess> m_server;
};
