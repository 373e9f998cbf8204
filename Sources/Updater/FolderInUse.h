#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// Whether a running program was started from inside an application folder:
// this process (compared by canonical paths) or any other process of this
// user whose executable lies there. The launch housekeeping and the staging
// never remove such a folder: it may be the kept previous version the user
// started again.
namespace FolderInUse {

bool byRunningProgram(const QString& folder);

// The processes of this user whose executable is `program` itself, by its
// path (a copy or a link of the same file elsewhere is another program).
QList<pid_t> processesRunning(const QString& program);

}
