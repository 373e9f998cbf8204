#include "Updater/UpdateTrial.h"

#include "Shared/AtomicFile.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/UpdateInstaller.h"
#include "Updater/UpdateManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>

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

bool runs(qint64 pid)
{
    errno = 0;
    return pid > 1 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM) &&
           !UpdateInstaller::waitForProcessExit(qint32(pid), std::chrono::milliseconds(0));
}

}

void begin(const QString& liveApp, qint64 workerPID, const QString& triedVersion, const QString& previousVersion)
{
    write(trialRecord(liveApp), {{QStringLiteral("worker"), workerPID},
                                 {QStringLiteral("tried"), triedVersion},
                                 {QStringLiteral("previous"), previousVersion}});
}

void end(const QString& liveApp) { QFile::remove(trialRecord(liveApp)); }

bool recoverAbandoned(const QString& liveApp)
{
    const QString record = trialRecord(liveApp);
    if (!QFileInfo::exists(record))
        return false;
    const QJsonObject trial = read(record);
    if (runs(qint64(trial.value(QStringLiteral("worker")).toDouble())))
        return false;  // the worker still waits for this very start
    const QString live = QDir::cleanPath(liveApp);
    const QString staged = beside(live, UpdateInstaller::stagedName);
    end(live);
    // Killed before the first exchange or after the swap back, the worker left
    // the previous version live: exchanging then would install the untried or
    // the failed one.
    const QString tried = trial.value(QStringLiteral("tried")).toString();
    if (tried.isEmpty() || UpdateManifest::versionOf(live) != tried ||
        UpdateManifest::versionOf(staged) != trial.value(QStringLiteral("previous")).toString())
        return false;
    if (!QFileInfo(UpdateInstaller::executableIn(staged)).isExecutable())
        return false;
    if (::renameat2(AT_FDCWD, QFile::encodeName(live).constData(), AT_FDCWD, QFile::encodeName(staged).constData(),
                    RENAME_EXCHANGE) != 0) {
        qCWarning(lcUpdater).noquote() << "Vorn updater: could not restore the previous version:"
                                       << qt_error_string(errno);
        return false;
    }
    qCWarning(lcUpdater) << "Vorn updater: the update was interrupted before the new version started; "
                            "restored the previous version";
    return true;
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
