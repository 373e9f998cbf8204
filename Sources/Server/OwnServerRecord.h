#pragma once

#include <QString>

#include <sys/types.h>

// Which process is this base path's running server: its pid and the start
// time the kernel gives it, in "server-process.json" under the base path. A
// later launch that finds the port held can then tell a server of its own,
// left by an application that was killed, from anyone else's: the pid alone
// may have been taken by another process since.
namespace OwnServerRecord {

void write(const QString& basePath, pid_t server);
bool names(const QString& basePath, pid_t process);

}
