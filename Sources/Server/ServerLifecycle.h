#pragma once

#include "Server/ServerProcess.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <functional>

// The one way to start, stop, restart or re-point the managed server. Every
// surface (control socket, tray menu, welcome wizard, Server and Status
// screens) goes through it, so two operations never overlap on one server:
// each waits its turn, in the order they were asked for. Busy from the moment
// an operation is asked for until the last one has finished.
//
// Operations without a bound server throw NoServerError. Inside a `run`
// operation the server is called directly; queueing from there would wait
// for itself.
class ServerLifecycle : public QObject {
    Q_OBJECT
public:
    class NoServerError : public VornError {
    public:
        NoServerError();
    };

    explicit ServerLifecycle(QObject* parent = nullptr);
    ~ServerLifecycle() override;

    void setServer(ServerProcess* server) { m_server = server; }
    ServerProcess* server() const { return m_server; }
    bool isBusy() const { return m_asked > 0; }

    // ServerProcess::start(); its errors are thrown.
    QCoro::Task<ServerProcess::StartResult> start();
    // ServerProcess::stop() with the server's grace period.
    QCoro::Task<> stop();
    // stop(), then start().
    QCoro::Task<ServerProcess::StartResult> restart();
    // Endpoint and storage changes: `operation` runs alone; its error is thrown.
    QCoro::Task<> run(std::function<QCoro::Task<>()> operation);

signals:
    void busyChanged(bool busy);

private:
    class Turn;
    friend class Turn;

    Turn ask();
    void finish();
    ServerProcess& requireServer() const;

    QPointer<ServerProcess> m_server;
    int m_asked = 0;       // operations asked for and not yet finished
    bool m_holding = false; // one of them runs now
    std::deque<std::coroutine_handle<>> m_waiting;
};
