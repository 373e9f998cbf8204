#include "Updater/InstanceLock.h"

#include "Config/AppConfig.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace InstanceLock {

QString defaultPath()
{
    return QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("instance.lock"));
}

bool isHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared probe, released at once, so an instance starting right now is
    // kept from its exclusive lock for as short a time as can be.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}
