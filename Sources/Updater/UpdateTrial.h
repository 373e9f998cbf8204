#pragma once

#include <QString>

#include <optional>

// What the updater worker leaves beside the installed folder while it tries a
// new version, and about a version that would not start: records that outlive
// the worker, so that neither a kill of the worker during its wait nor the
// next start loses track of which folder holds a Vorn that runs.
namespace UpdateTrial {

// ".Vorn-update.trial" beside `liveApp`, written before the first exchange and
// removed once the trial is over: the worker's process id with its start
// time, the version being tried and the one it replaces.
void begin(const QString& liveApp, qint64 workerPID, const QString& triedVersion, const QString& previousVersion);
void end(const QString& liveApp);
// True while a trial record lies beside `liveApp`: the previous version at the
// staged path is then the only one known to start, and is kept.
bool inProgress(const QString& liveApp);

// The new version's word that it came up, added to the record by a program
// running from `liveApp` once its windows or tray item are up and its event
// loop has run: only while the live folder holds the version on trial.
void confirmCameUp(const QString& liveApp);
// What the worker waits for before it counts the trial as passed.
bool cameUp(const QString& liveApp);

// At the start of a program from `liveApp`, before anything else: a trial
// whose worker has died (killed at any step of the swap) is ended. Only when
// the live folder holds the tried version, which never proved it starts, is
// the previous one at the staged path put back; then true, and the caller
// starts that one in its place. Otherwise the live folder already holds a
// version that was not on trial and only the record goes: false. Starts take
// turns under the install folder's lock and read everything again under it;
// the record goes only after the exchange, so a start killed inside it leaves
// the record for the next one.
bool recoverAbandoned(const QString& liveApp);

// ".Vorn-update.failed" beside `liveApp`: the version that was installed,
// did not start on this computer and was swapped back out.
void recordFailed(const QString& liveApp, const QString& version);
std::optional<QString> failedVersion(const QString& liveApp);
void forgetFailed(const QString& liveApp);

}
