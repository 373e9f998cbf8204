#include "AskAI/ReplyActivity.h"

#include "Net/HttpExchange.h"

#include <utility>

ReplyActivity::ReplyActivity(HttpExchange* exchange)
{
    connect(exchange, &HttpExchange::changed, this, &ReplyActivity::note);
    m_headLimit.setSingleShot(true);
    connect(&m_headLimit, &QTimer::timeout, this, [this] {
        m_headTimedOut = true;
        note();
    });
}

void ReplyActivity::limitHead(std::chrono::milliseconds limit)
{
    m_headLimit.start(limit);
}

void ReplyActivity::note()
{
    m_news = true;
    if (!m_waiter || m_wakePosted)
        return;
    // Resumed from the event loop, not inside the reply's signal; a posted call
    // to this object is dropped when it is destroyed first.
    m_wakePosted = true;
    QMetaObject::invokeMethod(this, &ReplyActivity::wake, Qt::QueuedConnection);
}

void ReplyActivity::wake()
{
    m_wakePosted = false;
    if (std::coroutine_handle<> waiter = std::exchange(m_waiter, nullptr))
        waiter.resume();
}
