#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// The one polling loop of the application: `tick` at once, then again one
// `period` after each tick ends, until stopped. Starting again replaces the
// running loop; stopping (or destroying the poller) ends it before its next
// tick, even while a tick or a pause is still under way.
//
// A loop whose period depends on what the last tick saw asks `period` before
// each pause; one that has just polled begins with a pause instead. `pause` is
// the wait itself (a timer), a seam for tests that move time by hand.
class Poller {
public:
    using Tick = std::function<QCoro::Task<>()>;
    using Period = std::function<std::chrono::milliseconds()>;
    using Pause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    enum class First { tick, pause };

    Poller(std::chrono::milliseconds period, Tick tick);
    Poller(Period period, Tick tick, First first, Pause pause = {});
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    void start();
    void stop();
    bool isRunning() const { return m_running; }

private:
    static QCoro::Task<> loop(std::shared_ptr<const quint64> current, quint64 mine, Period period, Tick tick,
                              First first, Pause pause);

    Period m_period;
    Tick m_tick;
    First m_first = First::tick;
    Pause m_pause;
    // Shared with the loops, so a suspended loop sees that it was replaced or
    // stopped after the poller itself is gone.
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    bool m_running = false;
};
