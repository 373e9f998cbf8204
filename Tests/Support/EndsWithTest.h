#pragma once

#include <QProcess>

#include <functional>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// A process a test starts (a session bus, Xvfb, a panel, the development
// server, the application under test) ends with the test's own process, also
// when that process dies without running its destructors: a crash, an abort,
// ctest's kill at its time-out. Call it in the child, between fork and exec.
inline void endWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent died before the line above took effect: nobody is left to end us.
    if (::getppid() != parent)
        ::_exit(127);
}

// The same for a QProcess, after whatever else its child does before exec.
inline void endWithTest(QProcess& process, std::function<void()> alsoInTheChild = {})
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, also = std::move(alsoInTheChild)] {
        if (also)
            also();
        endWithParent(parent);
    });
}
