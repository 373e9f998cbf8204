#include "App/UpdaterWorkerEntry.h"

#include <QCoreApplication>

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

}
