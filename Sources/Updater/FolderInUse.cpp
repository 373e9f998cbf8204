#include "Updater/FolderInUse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace FolderInUse {

namespace {

bool liesIn(const QString& path, const QString& folder)
{
    return !path.isEmpty() && path.startsWith(folder + u'/');
}

// The executables of the processes this user may look at (/proc/PID/exe
// follows renames, so a folder moved since its program started still counts).
bool anyProcessRunsFrom(const QString& folder)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.isEmpty() || !entry.front().isDigit())
            continue;
        const QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (liesIn(exe, folder))
            return true;
    }
    return false;
}

}

bool byRunningProgram(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return liesIn(self, canonical) || anyProcessRunsFrom(canonical);
}

}
