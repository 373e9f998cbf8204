#pragma once

#include <QObject>

#include <chrono>

#include <sys/types.h>

// A small process of its own that ends the server should the application die
// without stopping it. The kernel's parent-death signal is one SIGTERM, which
// a server that ignores it, or one that is stopped, outlives for good, holding
// its port against the next launch. The reaper holds one end of a pipe whose
// other end only the application holds: when that closes (the application
// ended, however) it sends the server SIGTERM and SIGCONT, waits the grace
// time, then sends SIGKILL. It knows the server by a pidfd, so no other
// process that took the number later is ever signalled.
//
// Lives as long as the QProcess it is given to: once that is gone the server
// has been reaped and the reaper finds nothing left to end.
class ServerReaper : public QObject {
public:
    // Starts watching the running child `pid`; nothing (a warning in the log)
    // should the system refuse a pidfd, a pipe or a process.
    static ServerReaper* watch(pid_t pid, std::chrono::milliseconds grace, QObject* owner);
    ~ServerReaper() override;

private:
    ServerReaper(int pipe, QObject* owner);
    int m_pipe = -1;
};
