#pragma once

#include <QString>

// Starts the application again once this process has ended: a detached shell
// waits while the process exists (signal 0, every 0.2 s, at most `attempts`
// times) and then starts the executable; if the process is still there after
// the last test it starts nothing, so two instances never run at once. The
// executable's path is the shell's argument, never part of the script text.
namespace RelaunchHelper {

inline constexpr int defaultAttempts = 300;

QString script(qint64 pid, int attempts = defaultAttempts);

// Throws VornError when the shell cannot be started.
void start(qint64 pid, const QString& executable, int attempts = defaultAttempts);

}
