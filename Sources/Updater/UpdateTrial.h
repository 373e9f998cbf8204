#pragma once

#include <QString>

#include <optional>

// What the updater worker leaves beside the installed folder while it tries a
// new version, and about a version that would not start: records that outlive
// the worker, so that neither a kill of the worker during its wait nor the
// next start loses track of which folder holds a Vorn that runs.
namespace UpdateTrial {

// ".Vorn-update.trial" beside `liveApp`: the worker's process id while the new
// version lies at the live path and has not yet shown that it starts.
void begin(const QString& liveApp, qint64 workerPID);
void end(const QString& liveApp);

// At the start of a program from `liveApp`, before anything else: a trial
// whose worker has died (killed during its wait) left a new version live that
// never proved it starts, and the previous one at the staged path. This puts
// the previous version back and returns true; the caller then starts that one
// in its place. False, and nothing done, when no such trial is recorded.
bool recoverAbandoned(const QString& liveApp);

// ".Vorn-update.failed" beside `liveApp`: the version that was installed,
// did not start on this computer and was swapped back out.
void recordFailed(const QString& liveApp, const QString& version);
std::optional<QString> failedVersion(const QString& liveApp);
void forgetFailed(const QString& liveApp);

}
