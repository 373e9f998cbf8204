#include "Server/ServerLifecycle.h"

#include <QTimer>

// Waits until the operation that asked for it may run. Asked for at the call,
// so the queue is busy before the caller's first suspension.
class ServerLifecycle::Turn {
public:
    explicit Turn(ServerLifecycle* queue) : m_queue(queue) {}

    bool await_ready() const noexcept
    {
        if (m_queue->m_holding)
            return false;
        m_queue->m_holding = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiting) { m_queue->m_waiting.push_back(waiting); }
    void await_resume() const noexcept {}

private:
    ServerLifecycle* m_queue;
};

namespace {

// Ends the operation's turn however it leaves, error included.
class TurnDone {
public:
    explicit TurnDone(std::function<void()> finish) : m_finish(std::move(finish)) {}
    ~TurnDone() { m_finish(); }
    TurnDone(const TurnDone&) = delete;
    TurnDone& operator=(const TurnDone&) = delete;

private:
    std::function<void()> m_finish;
};

}

ServerLifecycle::NoServerError::NoServerError()
    : VornError(QStringLiteral("Managed server is unavailable."))
{
}

ServerLifecycle::ServerLifecycle(QObject* parent)
    : QObject(parent)
{
}

// Operations still waiting are never resumed: their queue is gone.
ServerLifecycle::~ServerLifecycle() = default;

ServerLifecycle::Turn ServerLifecycle::ask()
{
    if (m_asked++ == 0)
        emit busyChanged(true);
    return Turn(this);
}

void ServerLifecycle::finish()
{
    if (m_waiting.empty()) {
        m_holding = false;
    } else {
        // The turn passes straight to the next in line, on a later turn of the
        // event loop so the finished operation unwinds first.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QTimer::singleShot(0, this, [next] { next.resume(); });
    }
    if (--m_asked == 0)
        emit busyChanged(false);
}

ServerProcess& ServerLifecycle::requireServer() const
{
    if (!m_server)
        throw NoServerError();
    return *m_server;
}

QCoro::Task<ServerProcess::StartResult> ServerLifecycle::start()
{
    Turn turn = ask();
    co_await turn;
    const TurnDone done([this] { finish(); });
    co_return requireServer().start();
}

QCoro::Task<> ServerLifecycle::stop()
{
    Turn turn = ask();
    co_await turn;
    const TurnDone done([this] { finish(); });
    auto stopping = requireServer().stop();
    co_await stopping;
}

QCoro::Task<ServerProcess::StartResult> ServerLifecycle::restart()
{
    Turn turn = ask();
    co_await turn;
    const TurnDone done([this] { finish(); });
    auto stopping = requireServer().stop();
    co_await stopping;
    co_return requireServer().start();
}

QCoro::Task<> ServerLifecycle::run(std::function<QCoro::Task<>()> operation)
{
    Turn turn = ask();
    co_await turn;
    const TurnDone done([this] { finish(); });
    auto running = operation();
    co_await running;
}
