#include "Shared/ProcessStat.h"

#include <QFile>
#include <QList>

namespace ProcessStat {

namespace {

// The fields after the command name, which may hold anything (spaces and
// parentheses too): the first is the state (field 3).
QList<QByteArray> fieldsAfterName(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (process <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : line.mid(end + 2).split(' ');
}

}

QByteArray startTime(pid_t process)
{
    const QList<QByteArray> fields = fieldsAfterName(process);
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

bool isZombie(pid_t process)
{
    const QList<QByteArray> fields = fieldsAfterName(process);
    return !fields.isEmpty() && fields.first().startsWith('Z');
}

bool isSameProcess(pid_t process, const QByteArray& recordedStartTime)
{
    return process > 1 && !recordedStartTime.isEmpty() && startTime(process) == recordedStartTime;
}

}
