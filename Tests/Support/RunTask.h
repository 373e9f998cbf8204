#pragma once

#include "Support/TestTiming.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a QCoro task to completion on the test's thread, spinning the event loop
// meanwhile. Returns the task's value or rethrows its exception; a task that
// does not finish within the (scaled) limit throws instead of hanging the test.
namespace RunTaskDetail {

template<typename T>
struct State {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;
    bool done = false;
};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            // Awaited into a named value: g++ 12 can destroy temporaries inside a
            // co_await operand twice.
            T value = co_await std::move(task);
            state->value.emplace(std::move(value));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

}

template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto state = std::make_shared<RunTaskDetail::State<T>>();
    // The driver holds the state, so a task that ends after a time-out finds it alive.
    auto driver = RunTaskDetail::drive<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(scaledTimeout(limit), &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Spins the event loop until `condition` holds or the (scaled) limit passes.
// A condition seen to hold counts, even if it no longer holds afterwards, and
// a quit of every event loop (QCoreApplication::exit) does not end the wait.
template<typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(scaledTimeout(limit));
    bool held = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if ((held = condition()) || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    while (!held && !deadline.hasExpired()) {
        // An application that is quitting ends every loop at once: events
        // are then processed here until the condition or the limit.
        if (loop.exec() != 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return held || condition();
}
