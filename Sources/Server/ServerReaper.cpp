#include "Server/ServerReaper.h"

#include "Server/DefaultSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPipeFD = 3;
constexpr int kServerFD = 4;
constexpr int kAliveFD = 5;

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
[[noreturn]] void reap(int pipe, int server, int alive, int graceMs)
{
    ::setsid();  // a terminal's signals for the application are not for it
    (void)::prctl(PR_SET_NAME, "vorn-reaper");
    restoreDefaultSignals();
    // Out of the way first, so that placing one never closes another.
    const int pipeCopy = ::fcntl(pipe, F_DUPFD, kAliveFD + 1);
    const int serverCopy = ::fcntl(server, F_DUPFD, kAliveFD + 1);
    const int aliveCopy = ::fcntl(alive, F_DUPFD, kAliveFD + 1);
    if (pipeCopy < 0 || serverCopy < 0 || aliveCopy < 0 || ::dup2(pipeCopy, kPipeFD) < 0 ||
        ::dup2(serverCopy, kServerFD) < 0 || ::dup2(aliveCopy, kAliveFD) < 0)
        ::_exit(1);
    // None of the application's sockets or files stay open for as long as it runs.
    (void)::close_range(kAliveFD + 1, ~0U, 0);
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
    int alive[2] = {-1, -1};
    const auto closeAll = [&] {
        for (const int fd : {server, ends[0], ends[1], alive[0], alive[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    };
    if (server < 0 || ::pipe2(ends, O_CLOEXEC) != 0 || ::pipe2(alive, O_CLOEXEC) != 0) {
        qWarning() << "The server's reaper could not start:" << strerror(errno);
        closeAll();
        return nullptr;
    }
    // Forked twice, so that the reaper is no child of ours to wait for.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0)
            reap(ends[0], server, alive[1], static_cast<int>(grace.count()));
        ::_exit(0);
    }
    const int forkError = errno;
    if (middle < 0) {
        qWarning() << "The server's reaper could not start:" << strerror(forkError);
        closeAll();
        return nullptr;
    }
    ::close(ends[0]);
    ::close(server);
    ::close(alive[1]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    return new ServerReaper(pid, grace, ends[1], alive[0], owner);
}

ServerReaper::ServerReaper(pid_t server, std::chrono::milliseconds grace, int pipe, int alive, QObject* owner)
    : QObject(owner)
    , m_server(server)
    , m_grace(grace)
    , m_pipe(pipe)
    , m_alive(alive)
    , m_aliveNotifier(new QSocketNotifier(alive, QSocketNotifier::Read, this))
{
    connect(m_aliveNotifier, &QSocketNotifier::activated, this, &ServerReaper::replace);
}

ServerReaper::~ServerReaper()
{
    ::close(m_pipe);
    ::close(m_alive);
}

// The reaper was ended (a `pkill` of the application's name, say) while the
// server runs on: another takes its place, and this one goes.
void ServerReaper::replace()
{
    m_aliveNotifier->setEnabled(false);
    qWarning() << "The server's reaper ended; starting another";
    watch(m_server, m_grace, parent());
    deleteLater();
}
