/*
 * Answers who is running from a folder or program by comparing canonical paths with the links in
 * /proc. Both questions share one scan, whose callback returns true to end it early.
 */
#include "Updater/FolderInUse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace FolderInUse {

namespace {

// The added slash keeps "/opt/app2/bin" from counting as inside "/opt/app"; the folder's own path
// does not count either.
bool liesIn(const QString& path, const QString& folder)
{
    return !path.isEmpty() && path.startsWith(folder + u'/');
}

// Each process this user may look at with its executable, until `stop` says
// so (/proc/PID/exe follows renames, so a folder moved since its program
// started still counts).
void forEachExecutable(const std::function<bool(pid_t, const QString&)>& stop)
{
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // Only numeric names in /proc are processes.
        if (entry.isEmpty() || !entry.front().isDigit())
            continue;
        const QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        // The target is empty when the link cannot be read, and such a process is passed over.
        if (!exe.isEmpty() && stop(pid_t(entry.toInt()), exe))
            return;
    }
}

}

bool byRunningProgram(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder does not exist.
    if (canonical.isEmpty())
        return false;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (liesIn(self, canonical))
        return true;
    bool found = false;
    forEachExecutable([&](pid_t, const QString& exe) { return found = liesIn(exe, canonical); });
    return found;
}

QList<pid_t> processesRunning(const QString& program)
{
    const QString canonical = QFileInfo(program).canonicalFilePath();
    QList<pid_t> running;
    if (canonical.isEmpty())
        return running;
    forEachExecutable([&](pid_t pid, const QString& exe) {
        if (exe == canonical)
            running.append(pid);
        // Going on after a match collects every process, not just the first.
        return false;
    });
    return running;
}

}
