// Health loop, auxiliary health and the automatic restart of ServerProcess.
#include "Server/ServerProcess.h"

#include "Shared/Log.h"

#include <QCoroTimer>
#include <QProcess>

#include <cmath>

namespace {

using Clock = AutoRestartBudget::Clock;

}

// Cancelling first gives this loop a generation number of its own, so a loop left from an earlier
// launch ends instead of probing alongside it.
void ServerProcess::startHealthCheckLoop()
{
    cancelHealthCheckLoop();
    runHealthLoop(m_healthGeneration);
}

// Interrupts nothing: a loop that is asleep or awaiting a probe sees the changed number when it
// resumes, and returns without touching the state.
void ServerProcess::cancelHealthCheckLoop()
{
    ++m_healthGeneration;
}

QCoro::Task<> ServerProcess::runHealthLoop(quint64 generation)
{
    // The server may be destroyed during any suspension below, so this pointer is tested before a
    // member is read again.
    QPointer<ServerProcess> self = this;
    // The first tick waits only until the main thread is free after the launch.
    auto firstPause = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(firstPause);
    while (self && generation == m_healthGeneration) {
        auto ticking = tickHealth(generation);
        co_await std::move(ticking);
        if (!self || generation != m_healthGeneration)
            co_return;
        auto pause = QCoro::sleepFor(m_timing.healthCheckInterval);
        co_await std::move(pause);
    }
}

QCoro::Task<> ServerProcess::tickHealth(quint64 generation)
{
    using Kind = State::Kind;
    QPointer<ServerProcess> self = this;
    if (m_state.kind != Kind::running && m_state.kind != Kind::unresponsive && m_state.kind != Kind::starting)
        co_return;
    auto presenting = presentStartupNotice();
    co_await std::move(presenting);
    if (!self || !childRuns())
        co_return;

    // Remembers which child the probe was meant for. By the time the answer arrives, that child
    // may have exited or been replaced, and its result must not change the state of a newer one.
    const QPointer<QProcess> probed = m_process;
    auto probing = m_resolver.probeHealth(m_healthClient);
    const HealthProbeResult result = co_await std::move(probing);
    if (!self || generation != m_healthGeneration || !probed || m_process != probed || !childRuns())
        co_return;

    const Clock::time_point now = Clock::now();
    const bool fresh = auxiliaryHealthIsFresh(now);
    switch (m_state.kind) {
    case Kind::starting:
        // A failed probe while starting is logged but not counted, so a slow start never turns
        // unresponsive. The pid comes from the process because the starting state carries 0.
        if (result.ok || fresh)
            applyHealthyTick(static_cast<qint32>(probed->processId()), now);
        else
            logHealthProbeFailure(result, m_consecutiveFailures, false);
        break;
    case Kind::running:
    case Kind::unresponsive:
        if (result.ok) {
            applyHealthyTick(m_state.pid, now);
        } else if (fresh) {
            // A recent auxiliary success outweighs the failed probe: the failure is logged as
            // suppressed, then the tick counts as healthy and clears the failure count.
            logHealthProbeFailure(result, m_consecutiveFailures, true);
            applyHealthyTick(m_state.pid, now);
        } else {
            ++m_consecutiveFailures;
            logHealthProbeFailure(result, m_consecutiveFailures, false);
            // With the limit of 3, two failures in a row leave the state at running and the third
            // makes it unresponsive. The loop goes on probing, so a later healthy tick brings it
            // back to running.
            if (m_consecutiveFailures >= m_maxHealthFailures && m_state.kind == Kind::running)
                update(State::unresponsive(m_state.pid));
        }
        break;
    default:
        break;
    }
}

bool ServerProcess::auxiliaryHealthIsFresh(Clock::time_point now) const
{
    // The limit is inclusive: with the default 15000 ms, a success still counts exactly 15 s later
    // but not beyond. With no success recorded, the answer is false.
    return m_lastAuxiliaryHealthyAt && now - *m_lastAuxiliaryHealthyAt <= m_timing.auxiliaryHealthFreshness;
}

void ServerProcess::applyHealthyTick(qint32 pid, Clock::time_point now)
{
    m_consecutiveFailures = 0;
    m_autoRestartBudget.recordHealthy(now);
    if (m_state.kind == State::Kind::starting || m_state.kind == State::Kind::unresponsive)
        update(State::running(pid));
}

void ServerProcess::logHealthProbeFailure(const HealthProbeResult& result, int failures, bool suppressed) const
{
    qCWarning(lcServer).noquote().nospace()
        << "Vorn: health probe failed url=" << result.url
        << " latency_ms=" << result.latencyMs
        << " status=" << (result.statusCode ? QString::number(*result.statusCode) : QStringLiteral("none"))
        << " error=" << result.errorDescription.value_or(QStringLiteral("none"))
        << " failures=" << failures
        << " suppressed_by_recent_status=" << (suppressed ? "true" : "false");
}

void ServerProcess::recordAuxiliaryHealthSuccess(Clock::time_point at)
{
    // A success reported after the child has gone is ignored; this also guarantees that m_process
    // is set where its pid is read below.
    if (!childRuns())
        return;
    m_lastAuxiliaryHealthyAt = at;
    m_autoRestartBudget.recordHealthy(at);
    m_consecutiveFailures = 0;
    if (m_state.kind == State::Kind::unresponsive || m_state.kind == State::Kind::starting)
        update(State::running(static_cast<qint32>(m_process->processId())));
}

void ServerProcess::tryAutoRestart(const QString& reason)
{
    const std::optional<int> attempt = m_autoRestartBudget.consumeRestart(Clock::now());
    if (!attempt) {
        update(State::failed(QStringLiteral("%1. Auto-restart failed after %2 attempts.")
                                 .arg(reason).arg(m_autoRestartBudget.maxAttempts)));
        return;
    }
    m_consecutiveFailures = 0;
    m_lastAuxiliaryHealthyAt.reset();
    // The delay doubles per attempt: with the default base of 5000 ms, attempt 1 waits 5 s,
    // attempt 2 waits 10 s and attempt 3 waits 20 s.
    const auto delay = m_timing.autoRestartBaseDelay * (1 << (*attempt - 1));
    qCInfo(lcServer).noquote().nospace()
        << "Vorn: auto-restart " << *attempt << "/" << m_autoRestartBudget.maxAttempts << " in "
        << std::chrono::duration_cast<std::chrono::seconds>(delay).count() << QStringLiteral("s \u2014 ") << reason;
    // The state stays at starting throughout the delay, so start() answers alreadyRunning
    // meanwhile, while stop() still acts although no child runs.
    update(State::starting());
    runAutoRestart(delay, ++m_restartToken);
}

QCoro::Task<> ServerProcess::runAutoRestart(std::chrono::milliseconds delay, quint64 token)
{
    QPointer<ServerProcess> self = this;
    auto waiting = QCoro::sleepFor(delay);
    co_await std::move(waiting);
    // A stop, a forced restart or a launch since then means this restart is no longer wanted.
    if (!self || m_state.kind != State::Kind::starting || token != m_restartToken || m_process)
        co_return;
    // start() returns early in the starting state, so the state has to leave it first.
    update(State::stopped());
    try {
        start();
    } catch (const VornError& error) {
        // No caller awaits this task, so the error ends up in the state. A port conflict does not
        // throw: start() has already set failed for it.
        update(State::failed(QStringLiteral("Auto-restart failed: ") + error.description()));
    }
}
