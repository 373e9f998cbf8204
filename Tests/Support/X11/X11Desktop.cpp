/*
 * Starts Xvfb and then openbox as child processes for the test's desktop. The constructor blocks
 * until Xvfb writes its display number into a pipe, then sets the environment before it spawns
 * openbox, which inherits it. If no number arrives, the display stays empty and openbox is not
 * started.
 */
#include "Support/X11/X11Desktop.h"

#include "AskAI/X11Keyboard.h"
#include "Support/EndsWithTest.h"
#include "Support/RunTask.h"

#include <QByteArray>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

pid_t spawn(const char* const argv[])
{
    // Taken before the fork: in the child, getpid would give the child's own number.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Holds none of the test's output pipes.
        endWithParent(parent);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execvp(argv[0], const_cast<char* const*>(argv));
        // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

// The display number Xvfb writes once it accepts connections.
QString readDisplay(int fd)
{
    QByteArray number;
    pollfd waiting{fd, POLLIN, 0};
    char c = 0;
    while (poll(&waiting, 1, 10'000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

void end(pid_t pid)
{
    // 0 means never started and -1 a failed fork; kill would take them as the caller's own process
    // group and as every process it may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}

X11Desktop::X11Desktop(const char* screen)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const QByteArray fd = QByteArray::number(pipeFds[1]);
    const char* xvfb[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
                          nullptr};
    m_xvfb = spawn(xvfb);
    // Closed before the read, so that if Xvfb dies without writing, the pipe reports end of file
    // instead of holding poll for its ten seconds.
    close(pipeFds[1]);
    m_display = readDisplay(pipeFds[0]);
    close(pipeFds[0]);
    if (m_display.isEmpty())
        return;
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("WAYLAND_DISPLAY");
    const char* openbox[] = {"openbox", "--sm-disable", nullptr};
    m_openbox = spawn(openbox);
}

X11Desktop::~X11Desktop()
{
    // openbox is a client of Xvfb, so it ends while its server is still up.
    end(m_openbox);
    end(m_xvfb);
}

bool X11Desktop::waitForWindowManager() const
{
    xcb_connection_t* x = X11Keyboard::connection();
    if (!x)
        return false;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, 24, "_NET_SUPPORTING_WM_CHECK");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, cookie, nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    const bool managed = waitUntil([&] {
        const auto property = xcb_get_property(x, 0, X11Keyboard::rootWindow(), check, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(x, property, nullptr);
        const bool managed = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return managed;
    }, 10s);
    // The check window appears before openbox handles map requests: a window
    // mapped too early is never shown. A first window that shows means it is done.
    for (int attempt = 0; managed && attempt < 10; ++attempt) {
        // A new window for each attempt, so a map request that was lost is made again; ten
        // attempts of one second each at most.
        QWindow probe;
        probe.resize(10, 10);
        probe.show();
        if (waitUntil([&] { return probe.isExposed(); }, 1s))
            return true;
    }
    return false;
}
