#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

// One running Vorn per user. The first process listens on a user-only local
// socket in the application's private folder; a later one hands its arguments
// (such as "vornapp://main") to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running instance took `arguments`: this process should end.
    // Otherwise this process becomes the running instance and listens.
    bool forwardToRunningInstance(const QStringList& arguments);
    // Stops listening and removes the socket file.
    void close();

    // Arguments a later process handed over.
    std::function<void(const QStringList& arguments)> received;

    static QString defaultSocketPath();

private:
    bool send(const QStringList& arguments) const;
    bool listen();
    void acceptConnection();

    QString m_socketPath;
    std::unique_ptr<QLocalServer> m_server;
};
