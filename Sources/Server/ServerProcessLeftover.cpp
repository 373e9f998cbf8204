// The start of ServerProcess over a server of its own that a killed
// application left holding the port.
#include "Server/ServerProcess.h"

#include "Server/OwnServerRecord.h"
#include "Shared/Log.h"

#include <QCoroTimer>

#include <csignal>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPortPoll = std::chrono::milliseconds(100);
// After SIGKILL: how long the kernel may take to let go of the port.
constexpr auto kAfterKill = std::chrono::seconds(2);

}

QCoro::Task<> ServerProcess::endLeftoverThenStart(qint32 leftover, quint64 token)
{
    QPointer<ServerProcess> self = this;
    const auto pid = pid_t(leftover);
    qCWarning(lcServer).noquote() << "Vorn: the port is held by this base path's server" << leftover
                                  << "of an application that ended; ending it before the start";
    // What its reaper does, should that have been ended with the application.
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);  // a stopped server gets to handle it
    const Clock::time_point killAt = Clock::now() + m_timing.stopGrace;
    bool killed = false;
    while (m_resolver.isPortInUseSync()) {
        if (!killed && Clock::now() >= killAt) {
            if (OwnServerRecord::names(m_basePath, pid))
                ::kill(pid, SIGKILL);
            killed = true;
        }
        if (killed && Clock::now() >= killAt + kAfterKill)
            break;
        auto pause = QCoro::sleepFor(kPortPoll);
        co_await std::move(pause);
        if (!self || token != m_restartToken)
            co_return;  // stopped, or started otherwise, meanwhile
    }
    if (m_resolver.isPortInUseSync()) {
        failForPortConflict(m_resolver.findOwnerPIDSync());
        co_return;
    }
    try {
        doStart();
    } catch (const VornError& error) {
        if (m_state.kind != State::Kind::failed)
            update(State::failed(error.description()));
    }
}
