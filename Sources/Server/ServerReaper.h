#pragma once

#include <QObject>

class QSocketNotifier;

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
// The reaper is a program of its own, vorn-reaper beside the application's
// executable, so the process that idles beside the tray holds no copy of the
// application's memory. It goes by that name, so `killall vorn`
// does not end it with the application; one that is ended all the same is
// noticed (it held the write end of a second pipe) and replaced.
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
    ServerReaper(pid_t server, std::chrono::milliseconds grace, int pipe, int alive, QObject* owner);
    void replace();

    pid_t m_server;
    std::chrono::milliseconds m_grace;
    int m_pipe = -1;
    int m_alive = -1;  // turns readable when the reaper has ended
    QSocketNotifier* m_aliveNotifier = nullptr;
};
