#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process entry's first question: is this process the updater's worker?
// The updater fills in both operations; what is here checks the invocation's
// shape so a malformed one never reaches the application.
namespace UpdaterWorkerEntry {

inline constexpr const char* flag = "--vorn-update-worker";

struct Request {
    qint32 parentPID = 0;
    QString liveApp;
    QString stagedApp;
};

// None unless the first argument after the program name is the flag; with it,
// exactly the parent's process id and the live and staged applications' paths.
// Throws VornError when they are malformed.
std::optional<Request> workerRequest(const QStringList& arguments);

// Waits for the parent to end, swaps the applications and relaunches; 0 on
// success, 1 after an error.
int runWorker(const Request& request);

}
