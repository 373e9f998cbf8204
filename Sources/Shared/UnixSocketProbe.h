#pragma once

#include <QString>

#include <sys/un.h>

// Whether something listens on a Unix socket: a live socket accepts the
// connection, a stale socket file refuses it.
bool unixSocketListens(const sockaddr_un& address);
// The same for a path; a path too long for a socket address never listens.
bool unixSocketListens(const QString& path);
