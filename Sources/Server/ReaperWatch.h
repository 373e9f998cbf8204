#pragma once

// What the server's reaper does once its descriptors are in place: the pipe
// whose other end only the application holds on `pipeFD`, the server's pidfd
// on `serverFD`. Async-signal-safe calls only, so it may run in a process just
// forked from the multi-threaded application as well as in the reaper's own
// program.
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ReaperWatch {

inline constexpr int pipeFD = 3;
inline constexpr int serverFD = 4;
inline constexpr int aliveFD = 5;  // held until the reaper ends, so the application sees it go

inline void signalServer(int signal)
{
    (void)::syscall(SYS_pidfd_send_signal, serverFD, signal, nullptr, 0);
}

// Whether the server ended within `ms` (its pidfd turns readable when it does).
inline bool serverEnds(int ms)
{
    pollfd server {serverFD, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&server, 1, ms);
        if (ready >= 0 || errno != EINTR)
            return ready != 0;
    }
}

// Waits for the application to end, then ends the server: SIGTERM (and
// SIGCONT, so a stopped server gets to handle it), SIGKILL after `graceMs`.
[[noreturn]] inline void run(int graceMs)
{
    char byte;
    while (::read(pipeFD, &byte, 1) < 0 && errno == EINTR) {
    }
    if (serverEnds(0))
        ::_exit(0);
    signalServer(SIGTERM);
    signalServer(SIGCONT);
    if (!serverEnds(graceMs))
        signalServer(SIGKILL);
    ::_exit(0);
}

}
