#include "Updater/ProvenProcess.h"

#include "Shared/ProcessStat.h"

#include <QFileInfo>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// Through the system calls themselves: this C library declares no C++
// linkage for its wrappers.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfdSendSignal(int pidfd, int number) { return int(::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0)); }

}

ProvenProcess::ProvenProcess(int pidfd, pid_t pid, QByteArray startTime)
    : m_pidfd(pidfd), m_pid(pid), m_startTime(std::move(startTime))
{
}

ProvenProcess::ProvenProcess(ProvenProcess&& other) noexcept
    : m_pidfd(std::exchange(other.m_pidfd, -1)), m_pid(other.m_pid), m_startTime(std::move(other.m_startTime))
{
}

ProvenProcess& ProvenProcess::operator=(ProvenProcess&& other) noexcept
{
    if (this != &other) {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
        m_pidfd = std::exchange(other.m_pidfd, -1);
        m_pid = other.m_pid;
        m_startTime = std::move(other.m_startTime);
    }
    return *this;
}

ProvenProcess::~ProvenProcess()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

// The process `pid` names, held before its start time is read: what is read
// of /proc/PID afterwards is of the held process as long as it has not ended
// by then, for no other can take its pid before it is reaped.
std::optional<ProvenProcess> ProvenProcess::held(pid_t pid)
{
    if (pid <= 1 || pid == ::getpid())
        return std::nullopt;
    const int pidfd = pidfdOpen(pid);
    if (pidfd < 0)
        return std::nullopt;
    ProvenProcess process(pidfd, pid, ProcessStat::startTime(pid));
    if (process.m_startTime.isEmpty())
        return std::nullopt;
    return process;
}

std::optional<ProvenProcess> ProvenProcess::justStarted(pid_t pid)
{
    std::optional<ProvenProcess> process = held(pid);
    if (process && process->hasEnded())
        return std::nullopt;
    return process;
}

std::optional<ProvenProcess> ProvenProcess::running(pid_t pid, const QString& program)
{
    std::optional<ProvenProcess> process = held(pid);
    if (!process || program.isEmpty())
        return std::nullopt;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe != program || process->hasEnded() || !ProcessStat::isSameProcess(pid, process->m_startTime))
        return std::nullopt;
    return process;
}

bool ProvenProcess::hasEnded() const
{
    pollfd watched {m_pidfd, POLLIN, 0};
    return m_pidfd < 0 || ::poll(&watched, 1, 0) != 0;
}

bool ProvenProcess::signal(int number) const
{
    if (hasEnded() || !ProcessStat::isSameProcess(m_pid, m_startTime))
        return false;
    return pidfdSendSignal(m_pidfd, number) == 0;
}
