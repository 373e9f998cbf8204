/*
 * Saves the server's pid and start time as one JSON object and later checks a given pid against
 * it. Both have to match, so a pid that has passed to another process is turned down.
 */
#include "Server/OwnServerRecord.h"

#include "Shared/AtomicFile.h"
#include "Shared/Log.h"
#include "Shared/ProcessStat.h"
#include "Shared/VornError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace OwnServerRecord {

namespace {

QString path(const QString& basePath) { return QDir(basePath).filePath(QStringLiteral("server-process.json")); }

}

void write(const QString& basePath, pid_t server)
{
    const QJsonObject record {{QStringLiteral("pid"), qint64(server)},
                              {QStringLiteral("start_time"), QString::fromLatin1(ProcessStat::startTime(server))}};
    try {
        AtomicFile::write(path(basePath), QJsonDocument(record).toJson(QJsonDocument::Compact));
    } catch (const VornError& error) {
        qCWarning(lcServer).noquote() << "Vorn: could not record the server process:" << error.description();
    }
}

bool names(const QString& basePath, pid_t process)
{
    QFile file(path(basePath));
    // Pids of 1 and below are refused before the file is opened; a missing record answers false as
    // well.
    if (process <= 1 || !file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not valid JSON gives an empty object, whose pid reads as 0 and so matches no
    // pid that got this far.
    const QJsonObject record = QJsonDocument::fromJson(file.read(4096)).object();
    return record.value(QStringLiteral("pid")).toInteger() == process &&
           ProcessStat::isSameProcess(process, record.value(QStringLiteral("start_time")).toString().toLatin1());
}

}
