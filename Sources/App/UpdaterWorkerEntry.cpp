#include "App/UpdaterWorkerEntry.h"

#include "Updater/UpdateTrial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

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

namespace {

// A start that has run this long has shown its windows or tray item and
// handled their first events: a crash while creating them comes sooner.
constexpr std::chrono::seconds kSettled(3);

QString ownProgram() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

// The application folder this program runs from; empty for a bare binary.
QString ownAppFolder()
{
    const QString program = ownProgram();
    const QString app = QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../.."));
    return UpdateInstaller::executableIn(app) == program ? app : QString();
}

}

void restoreAfterInterruptedUpdate(char* argv[])
{
    const QString app = ownAppFolder();
    if (app.isEmpty() || !UpdateTrial::recoverAbandoned(app))
        return;
    ::execv(QFile::encodeName(UpdateInstaller::executableIn(app)).constData(), argv);
}

void reportCameUpAfterUpdate()
{
    const QString app = ownAppFolder();
    if (app.isEmpty() || !UpdateTrial::inProgress(app))
        return;
    QTimer::singleShot(kSettled, QCoreApplication::instance(), [app] { UpdateTrial::confirmCameUp(app); });
}

}
