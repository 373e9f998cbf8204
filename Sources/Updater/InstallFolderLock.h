#pragma once

#include <QString>

// An exclusive flock on the folder that holds the installed application, for
// as long as this object lives: the starts that may recover an interrupted
// update, and the new version that reports it came up, take turns reading and
// changing the trial record and the two folders. Opened close-on-exec, so a
// start that becomes the previous version by exec gives it up. Without the
// folder (or its lock) it holds nothing and says so in the log.
class InstallFolderLock {
public:
    explicit InstallFolderLock(const QString& liveApp);
    ~InstallFolderLock();
    InstallFolderLock(const InstallFolderLock&) = delete;
    InstallFolderLock& operator=(const InstallFolderLock&) = delete;

private:
    int m_fd = -1;
};
