#include "Config/InstanceLock.h"

#include "Config/AppConfig.h"
#include "Config/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLockFile(const QString& lockPath)
{
    PrivateFolder::create(QFileInfo(lockPath).absolutePath());
    int fd;
    do
        fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// flock without waiting; false when another open file description holds it.
bool lockNow(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::path()
{
    // Taking the lock makes the folder; asking whether it is held must not.
    return QDir(AppConfig::appSupportPath()).filePath(QStringLiteral("instance.lock"));
}

InstanceLock InstanceLock::tryAcquire(const QString& lockPath)
{
    const int fd = openLockFile(lockPath);
    if (fd < 0)
        return {};
    if (!lockNow(fd)) {
        ::close(fd);
        return {};
    }
    return InstanceLock(fd);
}

bool InstanceLock::isHeld(const QString& lockPath)
{
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;  // no file: nobody has ever held it here
    // A shared probe, let go at once, keeps an instance that is starting right
    // now from its exclusive lock for as short a time as can be.
    int result;
    do
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void InstanceLock::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}
