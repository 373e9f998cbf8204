#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// The one polling loop of the application: `tick` at once, then again one
// `period` after each tick ends, until stopped. Starting again replaces the
// running loop; stopping (or destroying the poller) ends it before its next
// tick, even while a tick or a pause is still under way. A period given as a
// function is chosen afresh before every pause.
class Poller {
public:
    using Tick = std::function<QCoro::Task<>()>;
    using Period = std::function<std::chrono::milliseconds()>;

    Poller(std::chrono::milliseconds period, Tick tick);
    Poller(Period period, Tick tick);
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    void start();
    // As start(), but the loop begins with a pause instead of a tick.
    void startAfterPause();
    void stop();
    bool isRunning() const { return m_running; }

private:
    void begin(bool pauseFirst);
    static QCoro::Task<> loop(std::shared_ptr<const quint64> current, quint64 mine, Period period, Tick tick,
                              bool pauseFirst);

    Period m_period;
    Tick m_tick;
    // Shared with the loops, so a suspended loop sees that it was replaced or
    // stopped after the poller itself is gone.
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    bool m_running = false;
};
