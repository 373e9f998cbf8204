#include "App/UpdaterWorkerEntry.h"

#include "Updater/UpdateTrial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace UpdaterWorkerEntry {

std::optional<Request> workerRequest(const QStringList& arguments)
{
    return UpdateInstaller::workerRequest(arguments);
}

int runWorker(const Request& request)
{
    // The tools the worker runs need an application object, never a window system.
    char name[] = "vorn";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const QCoreApplication application(argc, argv);
    return UpdateInstaller::runWorker(request);
}

void restoreAfterInterruptedUpdate(char* argv[])
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString app = QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../.."));
    if (UpdateInstaller::executableIn(app) != program || !UpdateTrial::recoverAbandoned(app))
        return;
    ::execv(QFile::encodeName(program).constData(), argv);
}

}
