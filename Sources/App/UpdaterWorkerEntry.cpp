#include "App/UpdaterWorkerEntry.h"

#include "Shared/DecimalText.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QDir>

namespace UpdaterWorkerEntry {

namespace {

QString checkedPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        throw VornError(QStringLiteral("Invalid application path: \"%1\".").arg(path));
    return path;
}

}

std::optional<Request> workerRequest(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String(flag))
        return std::nullopt;
    if (arguments.size() != 5)
        throw VornError(QStringLiteral("Invalid updater worker arguments: expected %1 <parent-pid> <live-app> <staged-app>.")
                            .arg(QLatin1String(flag)));
    const std::optional<qint32> pid = DecimalText::toInt32(arguments.at(2));
    if (!pid || *pid <= 0)
        throw VornError(QStringLiteral("Invalid parent process identifier: \"%1\".").arg(arguments.at(2)));
    return Request {*pid, checkedPath(arguments.at(3)), checkedPath(arguments.at(4))};
}

int runWorker(const Request&)
{
    qCWarning(lcUpdater).noquote() << "Vorn updater: this build cannot install updates";
    return 1;
}

}
