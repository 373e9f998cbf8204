#pragma once

#include <csignal>

// For a process just forked from the application: every signal back to its
// default disposition and none blocked, as a new program expects. Only
// async-signal-safe calls, so it may run between fork and exec or _exit.
inline void restoreDefaultSignals()
{
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP)
            ::signal(number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}
