/*
 * Probes a socket by connecting to it and closing the connection at once, without sending
 * anything.
 */
#include "Shared/UnixSocketProbe.h"

#include <QFile>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

bool unixSocketListens(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Every failure to connect counts as not listening, be it a refusal, a missing file or a
    // denied permission.
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return live;
}

bool unixSocketListens(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // Zeroed because the copy below brings no terminator: a 108-byte path field takes at most 107
    // bytes.
    sockaddr_un address {};
    // The path field must keep its terminating zero byte.
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return unixSocketListens(address);
}
