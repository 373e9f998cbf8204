#include "Server/ServerReaper.h"

#include "Server/DefaultSignals.h"

#include <QDebug>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPipeFD = 3;
constexpr int kServerFD = 4;

void signalServer(int signal)
{
    (void)::syscall(SYS_pidfd_send_signal, kServerFD, signal, nullptr, 0);
}

// Whether the server ended within `ms` (its pidfd turns readable when it does).
bool serverEnds(int ms)
{
    pollfd server {kServerFD, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&server, 1, ms);
        if (ready >= 0 || errno != EINTR)
            return ready != 0;
    }
}

// The reaper itself, between fork and _exit: async-signal-safe calls only,
// since the application that forked it has other threads.
[[noreturn]] void reap(int pipe, int server, int graceMs)
{
    ::setsid();  // a terminal's signals for the application are not for it
    restoreDefaultSignals();
    // Out of the way first, so that placing one never closes the other.
    const int pipeCopy = ::fcntl(pipe, F_DUPFD, kServerFD + 1);
    const int serverCopy = ::fcntl(server, F_DUPFD, kServerFD + 1);
    if (pipeCopy < 0 || serverCopy < 0 || ::dup2(pipeCopy, kPipeFD) < 0 || ::dup2(serverCopy, kServerFD) < 0)
        ::_exit(1);
    // None of the application's sockets or files stay open for as long as it runs.
    (void)::close_range(kServerFD + 1, ~0U, 0);
    char byte;
    while (::read(kPipeFD, &byte, 1) < 0 && errno == EINTR) {
    }
    if (serverEnds(0))
        ::_exit(0);
    signalServer(SIGTERM);
    signalServer(SIGCONT);  // a stopped server gets to handle it
    if (!serverEnds(graceMs))
        signalServer(SIGKILL);
    ::_exit(0);
}

}

ServerReaper* ServerReaper::watch(pid_t pid, std::chrono::milliseconds grace, QObject* owner)
{
    const int server = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int ends[2] = {-1, -1};
    if (server < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        qWarning() << "The server's reaper could not start:" << strerror(errno);
        if (server >= 0)
            ::close(server);
        return nullptr;
    }
    // Forked twice, so that the reaper is no child of ours to wait for.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0)
            reap(ends[0], server, static_cast<int>(grace.count()));
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(ends[0]);
    ::close(server);
    if (middle < 0) {
        qWarning() << "The server's reaper could not start:" << strerror(forkError);
        ::close(ends[1]);
        return nullptr;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    return new ServerReaper(ends[1], owner);
}

ServerReaper::ServerReaper(int pipe, QObject* owner)
    : QObject(owner)
    , m_pipe(pipe)
{
}

ServerReaper::~ServerReaper()
{
    ::close(m_pipe);
}
