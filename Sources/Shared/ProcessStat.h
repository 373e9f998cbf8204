#pragma once

#include <QByteArray>

#include <sys/types.h>

// What the kernel says of a process in /proc/PID/stat. The start time tells a
// recorded process from a later one that was given the same pid (after a
// reboot, or once the pids have wrapped).
namespace ProcessStat {

// Field 22, the start time in clock ticks after boot; empty when the process is gone.
QByteArray startTime(pid_t process);

// True while the process has ended but its parent has not yet reaped it.
bool isZombie(pid_t process);

// True while `process` (a zombie too) is the one that started at `recordedStartTime`.
bool isSameProcess(pid_t process, const QByteArray& recordedStartTime);

}
