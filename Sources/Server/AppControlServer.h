#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AppControlHandling;

// The local endpoint of the command-line tool: a Unix stream socket that takes
// one JSON request line per connection, has the command carried out on the main
// thread by the handler and answers with one JSON reply line. On a thread of its
// own it reads the connections side by side, so that none can hold up another,
// and carries out their commands one at a time; only this user may connect.
class AppControlServer : public QObject {
    Q_OBJECT
public:
    enum class Command { start, stop, restart, status };

    struct Response {
        bool ok = false;
        QString status;
        QString state;
        std::optional<qint32> pid;
        QString host;
        qint64 port = 0;
        std::optional<QString> message;

        // Compact JSON, absent optionals left out, ended by one line feed.
        QByteArray toLine() const;
        bool operator==(const Response&) const = default;
    };

    static std::optional<Command> commandFromWire(const QString& text);
    static QString wireName(Command command);

    explicit AppControlServer(QString socketPath, QObject* parent = nullptr);
    ~AppControlServer() override;

    // The handler is held weakly through the QObject that owns it.
    template<typename Handler>
    void setHandler(Handler* handler)
    {
        static_assert(std::is_base_of_v<QObject, Handler>);
        m_handlerOwner = handler;
        m_handler = handler;
    }

    QString socketPath() const { return m_socketPath; }
    bool isRunning() const { return m_running; }

    // Opens the socket and starts accepting; throws VornError (PosixError for
    // socket failures). Does nothing while running.
    void start();
    // Stops accepting and removes the socket file this instance made.
    void stop();

    // Seams for tests; the socket thread reads them, so they are atomic.
    void setAllowedPeerUid(uid_t uid) { m_allowedUid = uid; }
    void setReadDeadline(std::chrono::milliseconds limit) { m_readDeadlineMs = limit.count(); }
    void setReplyWait(std::chrono::milliseconds limit) { m_replyWaitMs = limit.count(); }

private:
    struct ReplySlot {
        std::optional<Response> reply;
    };

    // A connection whose request line is still arriving.
    struct PendingRequest {
        int fd = -1;
        QByteArray gathered;
        std::chrono::steady_clock::time_point deadline;
        bool complete = false;
    };

    void prepareFolder() const;
    void clearStaleSocket() const;
    void removeOwnSocketFile();
    int bindAndListen();
    void acceptLoop();
    void acceptPending(std::vector<PendingRequest>& pending) const;
    void readAvailable(PendingRequest& request) const;
    Response answer(const QByteArray& request);
    Response runOnMainThread(Command command);
    void deliver(const std::shared_ptr<ReplySlot>& slot, Response reply);
    bool peerIsAllowed(int fd) const;

    QString m_socketPath;
    QPointer<QObject> m_handlerOwner;
    AppControlHandling* m_handler = nullptr;
    std::atomic<uid_t> m_allowedUid;
    std::atomic<std::chrono::milliseconds::rep> m_readDeadlineMs {5000};
    std::atomic<std::chrono::milliseconds::rep> m_firstByteDeadlineMs {200};
    // A request is one short line sent in one write: once it has begun, the rest is due at once.
    std::atomic<std::chrono::milliseconds::rep> m_lineDeadlineMs {400};
    std::atomic<std::chrono::milliseconds::rep> m_replyWaitMs {30000};

    int m_listenFD = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::optional<std::pair<dev_t, ino_t>> m_socketIdentity;
    std::atomic<bool> m_running {false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_replied;
};
