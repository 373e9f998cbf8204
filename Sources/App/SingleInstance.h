#pragma once

#include "Config/InstanceLock.h"
#include "Shared/ActivationToken.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;

// One running Vorn per user. The running application holds the instance lock
// for its whole life and listens on a user-only local socket in the
// application's private folder; a later process that cannot take the lock
// hands its arguments (such as "vornapp://main" or "--quit") over that socket,
// with the activation token its launcher gave it, and ends. Only the lock holder creates or removes the socket, so a stopped
// or busy instance is never replaced by a second one.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,     // this process holds the lock: it is the running instance
        handedOver,  // the running instance took the arguments
        noAnswer,    // an instance holds the lock but did not take them in time
    };

    static constexpr std::chrono::milliseconds defaultAnswerTime {10000};

    explicit SingleInstance(QString socketPath, QString lockPath = InstanceLock::path(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or hands `arguments` (and this process's activation
    // token) to the instance that holds it,
    // trying again until `answerTime` has passed (an instance that is just
    // starting has the lock before it listens; one that is ending lets go of
    // it once its server is reaped).
    Claim claim(const QStringList& arguments, std::chrono::milliseconds answerTime = defaultAnswerTime);
    // The lock holder listens (a socket file left by a crashed instance is
    // replaced). False when it cannot.
    bool listen();
    // Stops listening and removes the socket file; the lock is kept until the
    // process ends.
    void close();

    // Arguments a later process handed over, with the token its launcher gave
    // it, delivered on a later turn of the event loop (so a handler may end
    // the application).
    std::function<void(const QStringList& arguments, const ActivationToken& token)> received;

    static QString defaultSocketPath();

private:
    bool send(const QByteArray& message, std::chrono::steady_clock::time_point deadline) const;
    void acceptConnection();

    QString m_socketPath;
    QString m_lockPath;
    InstanceLock m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
