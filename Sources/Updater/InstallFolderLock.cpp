/*
 * Takes the lock in the constructor, waiting as long as another holder keeps it, and gives it up
 * by closing the descriptor.
 */
#include "Updater/InstallFolderLock.h"

#include "Shared/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstallFolderLock::InstallFolderLock(const QString& liveApp)
{
    // cleanPath drops a trailing slash, so "/opt/app/" locks "/opt" and not the application's own
    // folder.
    const QString folder = QFileInfo(QDir::cleanPath(liveApp)).absolutePath();
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int locked = -1;
    if (m_fd >= 0) {
        do
            locked = ::flock(m_fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
    }
    if (locked != 0)
        qCWarning(lcUpdater).noquote() << "Vorn updater: could not lock" << folder << qt_error_string(errno);
}

InstallFolderLock::~InstallFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
