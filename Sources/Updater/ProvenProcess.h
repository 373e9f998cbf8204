#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// A process proven to be the one meant, held so that a signal can never reach
// another: known by its pid with its start time (field 22 of /proc/PID/stat),
// both checked again before each signal, and held by a pidfd, so a process
// given the same pid once this one has ended is never signalled.
class ProvenProcess {
public:
    // The process `pid` now names, taken for the one just started; none when it has already ended.
    static std::optional<ProvenProcess> justStarted(pid_t pid);
    // `pid` when its executable is `program` itself (a canonical path); none otherwise.
    static std::optional<ProvenProcess> running(pid_t pid, const QString& program);

    ProvenProcess(ProvenProcess&& other) noexcept;
    ProvenProcess& operator=(ProvenProcess&& other) noexcept;
    ProvenProcess(const ProvenProcess&) = delete;
    ProvenProcess& operator=(const ProvenProcess&) = delete;
    ~ProvenProcess();

    pid_t pid() const { return m_pid; }
    // Once it has exited (a zombie has too).
    bool hasEnded() const;
    // Sends `number` while the pid still names this process; false when nothing was sent.
    bool signal(int number) const;

private:
    ProvenProcess(int pidfd, pid_t pid, QByteArray startTime);
    static std::optional<ProvenProcess> held(pid_t pid);

    int m_pidfd = -1;
    pid_t m_pid = 0;
    QByteArray m_startTime;
};
