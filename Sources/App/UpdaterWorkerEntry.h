#pragma once

#include "Updater/UpdateInstaller.h"

#include <QStringList>

#include <optional>

// The process entry's first question: is this process the updater's worker?
// Asked before the application object exists, so a worker never starts any
// part of the application.
namespace UpdaterWorkerEntry {

inline constexpr const char* flag = UpdateInstaller::workerFlag;
using Request = UpdateInstaller::WorkerRequest;

// None unless the first argument after the program name is the flag; with it,
// exactly the parent's process id and the live and staged applications' paths.
// Throws VornError when they are malformed.
std::optional<Request> workerRequest(const QStringList& arguments);

// Waits for the parent to end, swaps the applications and relaunches; 0 on
// success, 1 after an error.
int runWorker(const Request& request);

// A program started from an application folder whose update was interrupted
// (its worker killed while this new version had not yet shown that it
// starts): puts the previous version back and becomes it, by exec with the
// same arguments. Returns, having done nothing, in every other case.
void restoreAfterInterruptedUpdate(char* argv[]);

// Called once launching has made the tray item or the first window: after a
// few seconds of the event loop, tells a waiting worker that this new version
// came up. Does nothing unless an update of this program's folder is on trial.
void reportCameUpAfterUpdate();

}
