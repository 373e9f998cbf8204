#pragma once

#include "Updater/ProvenProcess.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The hand-over of a staged update to a second process: the worker (this same
// executable started with the worker flag) waits for the application to end,
// exchanges the staged and the live application folders in one atomic rename
// and starts the new version. Also the one runner of command-line tools of the
// updater. Every operation blocks its thread; any thread may call them.
namespace UpdateInstaller {

inline constexpr const char* workerFlag = "--vorn-update-worker";
// The staged application folder's name, beside the live one.
inline constexpr const char* stagedName = ".Vorn-update.app";
// Job descriptors and the service-manager units they name begin with this.
inline constexpr const char* jobLabelPrefix = "app.vorn.updater.";

struct ProcessResult {
    int status = 0;  // the exit status; -1 when the tool died of a signal
    QString stdoutText;
    QString stderrText;

    // What a failed tool said: its standard error, else its standard output.
    QString message() const { return stderrText.isEmpty() ? stdoutText : stderrText; }
};

// Runs `tool` to its end and returns its status and both outputs ("" when not
// UTF-8). Throws VornError only when the tool cannot be started. A tool still
// running after `limit` (when given) is killed and reported with status -1.
ProcessResult runProcess(const QString& tool, const QStringList& arguments,
                         std::optional<std::chrono::milliseconds> limit = std::nullopt);

struct WorkerRequest {
    qint32 parentPID = 0;
    QString liveApp;    // cleaned absolute paths
    QString stagedApp;

    bool operator==(const WorkerRequest&) const = default;
};

// None unless the second argument is the worker flag; then exactly: program,
// flag, parent process id (at least 2), live folder, staged folder. Throws
// InstallerError when the invocation is malformed.
std::optional<WorkerRequest> workerRequest(const QStringList& arguments);

// Both absolute, in one folder, the staged one named ".Vorn-update.app" and the
// live one an application folder (it holds Contents/MacOS/vorn). Throws
// InstallerError::invalidBundlePaths with the first rule broken.
void validateBundlePaths(const QString& liveApp, const QString& stagedApp);

struct WorkerOptions {
    std::chrono::milliseconds parentWait = std::chrono::seconds(60);
    // How long the started new version has to report that it came up.
    std::chrono::milliseconds newInstanceWait = std::chrono::seconds(30);
    // How long a version that did not come up has after SIGTERM before SIGKILL.
    std::chrono::milliseconds endGrace = std::chrono::seconds(3);
};

// Waits for the parent to end, swaps, starts the new application and waits
// for its word in the trial record that it came up. 0 after a completed update, 1
// after any failure. While the parent still runs at the end of the wait
// nothing is swapped or started; after a failed swap the application at the
// live path is started once more; a new version that cannot be started or
// does not come up in time is ended (endProgramOnTrial), swapped back out and
// the previous one started.
int runWorker(const WorkerRequest& request, WorkerOptions options = {});

// True once the version at `liveApp` has reported in the trial record that it
// came up (UpdateTrial::confirmCameUp), polling every 100 ms.
bool waitForComingUp(const QString& liveApp, std::chrono::milliseconds timeout);

// True once the single-instance lock at `lockPath` is held, polling every 100 ms.
bool waitForInstanceLock(const QString& lockPath, std::chrono::milliseconds timeout);

// True once `pid` names no process (or only a zombie), polling every 100 ms.
bool waitForProcessExit(qint32 pid, std::chrono::milliseconds timeout);

// Exchanges the two folders in one rename; throws InstallerError.
void atomicSwap(const QString& liveApp, const QString& stagedApp);

// Starts the application folder's executable on its own, outliving the caller;
// returns the process started while it runs. Throws
// InstallerError::relaunchFailed or VornError.
std::optional<ProvenProcess> relaunch(const QString& app);

// Ends a version on trial that did not come up: `started`, the program the
// worker started, and every process whose executable is `program` (the tried
// folder's own Contents/MacOS/vorn), never one matched by name or command
// line. SIGTERM, then SIGKILL to those still running after `grace`; true once
// none of them runs.
bool endProgramOnTrial(std::optional<ProvenProcess> started, const QString& program, std::chrono::milliseconds grace);

// NAME=value of each variable of this process that a detached worker or
// relaunched version must see as this one does: the graphical session's and
// those that choose the installation's data (VORN_BASE_PATH, XDG_*_HOME).
QStringList carriedEnvironment();

// The executable inside an application folder.
QString executableIn(const QString& app);

// Starts the worker detached from this process and records it in a job
// descriptor ("app.vorn.updater.<uuid>.json") in `jobsDirectory`; returns the
// descriptor's path. Throws InstallerError or VornError; nothing is left
// behind on failure.
QString submitWorker(qint32 parentPID, const QString& liveApp, const QString& stagedApp, const QString& executable,
                     const QString& jobsDirectory);

// Stops and removes the workers recorded in `jobsDirectory`, then removes the
// folder when it is empty. Never fails.
void cleanupLaunchAgents(const QString& jobsDirectory);

}
