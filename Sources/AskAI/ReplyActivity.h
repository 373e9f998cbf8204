#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

class HttpExchange;

// "Something happened to this exchange": its head arrived, more of its body,
// its end, or the time allowed for its head ran out. A coroutine awaits `next()`
// and then looks at the reply's state. However many signals arrive, the
// waiter is resumed once, from the event loop, and never after this object
// is gone.
class ReplyActivity : public QObject {
    Q_OBJECT
public:
    explicit ReplyActivity(HttpExchange* exchange);

    struct Next {
        ReplyActivity& activity;
        bool await_ready() const noexcept { return activity.m_news; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { activity.m_waiter = waiter; }
        void await_resume() noexcept { activity.m_news = false; }
    };
    Next next() { return Next{*this}; }

    // Starts the limit for the head; `headTimedOut()` tells once it has passed.
    void limitHead(std::chrono::milliseconds limit);
    bool headTimedOut() const { return m_headTimedOut; }

private:
    void note();
    void wake();

    QTimer m_headLimit;
    std::coroutine_handle<> m_waiter;
    bool m_news = false;
    bool m_wakePosted = false;
    bool m_headTimedOut = false;
};
