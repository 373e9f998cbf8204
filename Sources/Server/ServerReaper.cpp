#include "Server/ServerReaper.h"

#include "Server/DefaultSignals.h"
#include "Server/ReaperWatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ReaperWatch::aliveFD;
using ReaperWatch::pipeFD;
using ReaperWatch::serverFD;

// The reaper itself, between fork and exec: async-signal-safe calls only,
// since the application that forked it has other threads. It runs the
// reaper's own program, which holds none of the application's memory; should
// that program be missing, it watches in this forked copy instead.
[[noreturn]] void reap(int pipe, int server, int alive, const char* program, char* const* arguments, int graceMs)
{
    ::setsid();  // a terminal's signals for the application are not for it
    (void)::prctl(PR_SET_NAME, "vorn-reaper");
    restoreDefaultSignals();
    // Out of the way first, so that placing one never closes another.
    const int pipeCopy = ::fcntl(pipe, F_DUPFD, aliveFD + 1);
    const int serverCopy = ::fcntl(server, F_DUPFD, aliveFD + 1);
    const int aliveCopy = ::fcntl(alive, F_DUPFD, aliveFD + 1);
    if (pipeCopy < 0 || serverCopy < 0 || aliveCopy < 0 || ::dup2(pipeCopy, pipeFD) < 0 ||
        ::dup2(serverCopy, serverFD) < 0 || ::dup2(aliveCopy, aliveFD) < 0)
        ::_exit(1);
    // None of the application's sockets or files stay open for as long as it runs.
    (void)::close_range(aliveFD + 1, ~0U, 0);
    ::execv(program, arguments);
    ReaperWatch::run(graceMs);
}

// The reaper's program, beside the application's executable.
QByteArray reaperProgram()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/vorn-reaper"));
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
    // Made before the fork: the child may not allocate.
    const QByteArray program = reaperProgram();
    QByteArray graceMs = QByteArray::number(qint64(grace.count()));
    char name[] = "vorn-reaper";
    char* const arguments[] = {name, graceMs.data(), nullptr};
    // Forked twice, so that the reaper is no child of ours to wait for.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0)
            reap(ends[0], server, alive[1], program.constData(), arguments, static_cast<int>(grace.count()));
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
