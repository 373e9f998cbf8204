#include "Shared/Poller.h"

#include <QCoroTimer>

namespace {

QCoro::Task<> timerPause(std::chrono::milliseconds period)
{
    auto pause = QCoro::sleepFor(period);
    co_await pause;
}

}

Poller::Poller(std::chrono::milliseconds period, Tick tick)
    : Poller([period] { return period; }, std::move(tick), First::tick)
{
}

Poller::Poller(Period period, Tick tick, First first, Pause pause)
    : m_period(std::move(period))
    , m_tick(std::move(tick))
    , m_first(first)
    , m_pause(pause ? std::move(pause) : Pause(timerPause))
{
}

Poller::~Poller() { stop(); }

void Poller::start()
{
    m_running = true;
    loop(m_generation, ++*m_generation, m_period, m_tick, m_first, m_pause);
}

void Poller::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++*m_generation;
}

QCoro::Task<> Poller::loop(std::shared_ptr<const quint64> current, quint64 mine, Period period, Tick tick,
                           First first, Pause pause)
{
    if (first == First::pause) {
        auto waiting = pause(period());
        co_await waiting;
    }
    while (*current == mine) {
        auto ticking = tick();
        co_await ticking;
        if (*current != mine)
            co_return;
        auto waiting = pause(period());
        co_await waiting;
    }
}
