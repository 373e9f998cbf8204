#include "Server/OwnServerRecord.h"

#include "Shared/AtomicFile.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace OwnServerRecord {

namespace {

QString path(const QString& basePath) { return QDir(basePath).filePath(QStringLiteral("server-process.json")); }

// Field 22 of /proc/PID/stat, after the command name (which may hold anything); empty when gone.
QByteArray startTime(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

}

void write(const QString& basePath, pid_t server)
{
    const QJsonObject record {{QStringLiteral("pid"), qint64(server)},
                              {QStringLiteral("start_time"), QString::fromLatin1(startTime(server))}};
    try {
        AtomicFile::write(path(basePath), QJsonDocument(record).toJson(QJsonDocument::Compact));
    } catch (const VornError& error) {
        qCWarning(lcServer).noquote() << "Vorn: could not record the server process:" << error.description();
    }
}

bool names(const QString& basePath, pid_t process)
{
    QFile file(path(basePath));
    if (process <= 1 || !file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject record = QJsonDocument::fromJson(file.read(4096)).object();
    const QByteArray started = startTime(process);
    return record.value(QStringLiteral("pid")).toInteger() == process && !started.isEmpty() &&
           record.value(QStringLiteral("start_time")).toString().toLatin1() == started;
}

}
