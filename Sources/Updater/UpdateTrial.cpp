#include "Updater/UpdateTrial.h"

#include "Shared/AtomicFile.h"
#include "Shared/Log.h"
#include "Shared/ProcessStat.h"
#include "Shared/VornError.h"
#include "Updater/InstallFolderLock.h"
#include "Updater/UpdateInstaller.h"
#include "Updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>

namespace UpdateTrial {

namespace {

QString beside(const QString& liveApp, const char* name)
{
    return QDir(QFileInfo(QDir::cleanPath(liveApp)).absolutePath()).filePath(QLatin1String(name));
}

QString trialRecord(const QString& liveApp) { return beside(liveApp, ".Vorn-update.trial"); }
QString failedRecord(const QString& liveApp) { return beside(liveApp, ".Vorn-update.failed"); }

QJsonObject read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(4096)).object();
}

void write(const QString& path, const QJsonObject& record)
{
    try {
        AtomicFile::write(path, QJsonDocument(record).toJson(QJsonDocument::Compact));
    } catch (const VornError&) {
        qCWarning(lcUpdater).noquote() << "Vorn updater: could not write" << path;
    }
}

const QString kWorker = QStringLiteral("worker");
const QString kWorkerStartTime = QStringLiteral("worker_start_time");
const QString kTried = QStringLiteral("tried");
const QString kPrevious = QStringLiteral("previous");
const QString kCameUp = QStringLiteral("came_up");

// The recorded worker still runs: the same pid and the same start time, so
// that a process given its pid after a reboot is not taken for it. A record
// without a start time (written by an older worker) goes by the pid alone.
bool workerRuns(const QJsonObject& trial)
{
    const auto pid = pid_t(trial.value(kWorker).toInteger());
    if (pid <= 1 || ProcessStat::isZombie(pid))
        return false;
    if (trial.contains(kWorkerStartTime))
        return ProcessStat::isSameProcess(pid, trial.value(kWorkerStartTime).toString().toLatin1());
    errno = 0;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool exchange(const QString& live, const QString& staged)
{
    try {
        UpdateInstaller::atomicSwap(live, staged);
        return true;
    } catch (const VornError& error) {
        qCWarning(lcUpdater).noquote() << "Vorn updater: could not restore the previous version:"
                                       << error.description();
        return false;
    }
}

// The live folder holds the tried version and the staged path the previous
// one, which can start: the state a trial leaves until the new version is
// proven or swapped back out.
bool triedVersionIsLive(const QJsonObject& trial, const QString& live, const QString& staged)
{
    const QString tried = trial.value(kTried).toString();
    return !tried.isEmpty() && UpdateManifest::versionOf(live) == tried &&
           UpdateManifest::versionOf(staged) == trial.value(kPrevious).toString() &&
           QFileInfo(UpdateInstaller::executableIn(staged)).isExecutable();
}

}

void begin(const QString& liveApp, qint64 workerPID, const QString& triedVersion, const QString& previousVersion)
{
    write(trialRecord(liveApp),
          {{kWorker, workerPID},
           {kWorkerStartTime, QString::fromLatin1(ProcessStat::startTime(pid_t(workerPID)))},
           {kTried, triedVersion},
           {kPrevious, previousVersion}});
}

void end(const QString& liveApp) { QFile::remove(trialRecord(liveApp)); }

bool inProgress(const QString& liveApp) { return QFileInfo::exists(trialRecord(liveApp)); }

void confirmCameUp(const QString& liveApp)
{
    if (!inProgress(liveApp))
        return;
    const InstallFolderLock lock(liveApp);
    QJsonObject trial = read(trialRecord(liveApp));
    if (trial.isEmpty() || trial.value(kTried).toString() != UpdateManifest::versionOf(QDir::cleanPath(liveApp)))
        return;  // swapped back out meanwhile, or the record is gone
    trial.insert(kCameUp, true);
    write(trialRecord(liveApp), trial);
}

bool cameUp(const QString& liveApp) { return read(trialRecord(liveApp)).value(kCameUp).toBool(); }

bool recoverAbandoned(const QString& liveApp)
{
    if (!inProgress(liveApp))
        return false;  // every start asks: no lock unless there is a trial
    const InstallFolderLock lock(liveApp);
    const QString record = trialRecord(liveApp);
    if (!QFileInfo::exists(record))
        return false;  // another start recovered it while this one waited
    const QJsonObject trial = read(record);
    if (workerRuns(trial))
        return false;  // the worker still waits for this very start
    const QString live = QDir::cleanPath(liveApp);
    const QString staged = beside(live, UpdateInstaller::stagedName);
    // Killed before the first exchange or after the swap back, the worker left
    // the previous version live (so did an earlier start killed after its
    // exchange): exchanging then would install the untried or the failed one.
    const bool restored = triedVersionIsLive(trial, live, staged) && exchange(live, staged);
    end(live);
    if (restored)
        qCWarning(lcUpdater) << "Vorn updater: the update was interrupted before the new version started; "
                                "restored the previous version";
    return restored;
}

void recordFailed(const QString& liveApp, const QString& version)
{
    write(failedRecord(liveApp), {{QStringLiteral("version"), version}});
}

std::optional<QString> failedVersion(const QString& liveApp)
{
    const QString version = read(failedRecord(liveApp)).value(QStringLiteral("version")).toString();
    return version.isEmpty() ? std::nullopt : std::optional(version);
}

void forgetFailed(const QString& liveApp) { QFile::remove(failedRecord(liveApp)); }

}
