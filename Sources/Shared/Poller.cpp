/*
 * Repeats a tick coroutine in a loop tied to a generation number. Starting and stopping raise the
 * shared counter, and a loop whose own number no longer matches ends at its next check.
 */
#include "Shared/Poller.h"

#include <QCoroTimer>

Poller::Poller(std::chrono::milliseconds period, Tick tick)
    : Poller(Period([period] { return period; }), std::move(tick))
{
}

Poller::Poller(Period period, Tick tick)
    : m_period(std::move(period))
    , m_tick(std::move(tick))
{
}

Poller::~Poller() { stop(); }

void Poller::start() { begin(false); }

void Poller::startAfterPause() { begin(true); }

void Poller::begin(bool pauseFirst)
{
    m_running = true;
    // The loop gets the shared counter and its own number: after a second start the counter is 2,
    // so the loop holding 1 ends.
    loop(m_generation, ++*m_generation, m_period, m_tick, pauseFirst);
}

void Poller::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++*m_generation;
}

// Static, with its own copies of the functions, so a suspended loop touches no member of a
// destroyed poller.
QCoro::Task<> Poller::loop(std::shared_ptr<const quint64> current, quint64 mine, Period period, Tick tick,
                           bool pauseFirst)
{
    if (pauseFirst) {
        auto pause = QCoro::sleepFor(period());
        co_await pause;
    }
    while (*current == mine) {
        auto ticking = tick();
        co_await ticking;
        if (*current != mine)
            co_return;
        auto pause = QCoro::sleepFor(period());
        co_await pause;
    }
}
