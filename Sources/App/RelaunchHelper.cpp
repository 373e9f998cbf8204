/*
 * Builds a shell script that polls a process id, and runs it detached so that it outlives this
 * process.
 */
#include "App/RelaunchHelper.h"

#include "Shared/VornError.h"

#include <QProcess>

namespace RelaunchHelper {

QString script(qint64 pid, int attempts)
{
    // With 300 attempts the loop gives up after 299 pauses, about 60 seconds.
    return QStringLiteral("i=0; while kill -0 %1 2>/dev/null; do "
                          "i=$((i+1)); [ \"$i\" -ge %2 ] && exit 0; sleep 0.2; done; exec \"$1\"")
        .arg(pid)
        .arg(attempts);
}

void start(qint64 pid, const QString& executable, int attempts)
{
    QProcess helper;
    helper.setProgram(QStringLiteral("/bin/sh"));
    // The extra "sh" becomes $0, so the executable's path arrives as $1.
    helper.setArguments({QStringLiteral("-c"), script(pid, attempts), QStringLiteral("sh"), executable});
    helper.setStandardInputFile(QProcess::nullDevice());
    if (!helper.startDetached())
        throw VornError(helper.errorString());
}

}
