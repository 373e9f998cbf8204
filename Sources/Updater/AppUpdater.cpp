/*
 * Carries one release from its download to a staged folder, and hands that folder to a worker for
 * the swap. start() refuses hopeless runs, then run() owns a temporary folder while steps()
 * downloads, verifies and stages in that order, checking for cancellation between the stages. Slow
 * file work goes through offMainThread() with copies of what it needs, while callbacks and member
 * state stay with the coroutine. The static functions act on a staged folder without a run; two
 * file-level variables remember this process's open run folders and the swap it has handed over.
 */
#include "Updater/AppUpdater.h"

#include "Updater/UpdateTrial.h"

#include "Shared/FeedAddress.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/FolderInUse.h"
#include "Updater/OffMainThread.h"
#include "Updater/ReleasesChecker.h"
#include "Updater/ResumableDownload.h"
#include "Updater/UpdateInstaller.h"
#include "Updater/UpdateManifest.h"
#include "Updater/UpdateVerifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInformation>
#include <QScopedPointer>
#include <QSet>
#include <QStorageInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// The installation whose swap this process handed to a worker: one per process.
QString swapScheduledFor;

// A run folder is "vorn-update-<pid>-<uuid>": the process it belongs to.
const QString kRunFolderPrefix = QStringLiteral("vorn-update-");
// The run folders of this process's runs that have not ended.
QSet<QString> activeRunFolders;

// A folder some other running process may still be writing: its name names a live process.
bool belongsToAnotherLiveProcess(const QString& name)
{
    // For "vorn-update-4321-<uuid>" the text between the prefix and the next dash gives 4321.
    // Names without a readable number count as abandoned. Numbers below 2 are turned away before
    // kill(), where 0 would address the whole process group. Our own number gives false as well,
    // since activeRunFolders speaks for this process.
    bool ok = false;
    const qint64 pid = name.mid(kRunFolderPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
    if (!ok || pid < 2 || pid == QCoreApplication::applicationPid())
        return false;
    errno = 0;
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does,
    // but under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A detached signature is a few hundred bytes.
constexpr qint64 kSignatureLimit = 64 * 1024;
// Room beyond the archive itself, so a download never fills a disk to the brim.
constexpr qint64 kFreeSpaceMargin = 64 * 1024 * 1024;

QString bytesText(qint64 bytes)
{
    // The C locale keeps the text the same on every system; 67108864 bytes read as "67.1 MB".
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

bool hasRoomFor(const QString& folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    // A volume that cannot tell its free space counts as having room, so the write itself decides.
    // Otherwise an archive of 200 MiB needs 264 MiB free.
    return !storage.isValid() || storage.bytesAvailable() < 0 || storage.bytesAvailable() >= bytes + kFreeSpaceMargin;
}

// What a folder lacking room is told: the whole need, the margin included.
QString notEnoughRoom(const QString& folder, qint64 bytes)
{
    return QStringLiteral("not enough free space in %1 (%2 needed: %3 and a margin of %4)")
        .arg(folder, bytesText(bytes + kFreeSpaceMargin), bytesText(bytes), bytesText(kFreeSpaceMargin));
}

bool networkIsMetered()
{
    // The backend is loaded on first need. Where none can tell whether the connection is metered,
    // it counts as unmetered and the download goes ahead.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered);
    const QNetworkInformation* information = QNetworkInformation::instance();
    return information && information->supports(QNetworkInformation::Feature::Metered) && information->isMetered();
}

void removeFolder(const QString& path)
{
    // QDir takes an empty path for the current directory, which this would otherwise empty.
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

// The staged path may hold the previous version the user started again after
// an update: a folder a running program comes from is never removed.
bool removeStagedUnlessInUse(const UpdateSite& site)
{
    // True means that removal was attempted, not that it succeeded: stage() therefore looks again
    // whether the folder still exists before it renames.
    const QString staged = site.stagedApp();
    if (FolderInUse::byRunningProgram(staged)) {
        qCInfo(lcUpdater, "Vorn: %s is in use by a running Vorn and is kept", qUtf8Printable(staged));
        return false;
    }
    // During a trial the staged path holds the previous version, the one
    // the worker or the next start puts back should the new one not come up.
    if (UpdateTrial::inProgress(site.liveApp)) {
        qCInfo(lcUpdater, "Vorn: %s is kept until the update's trial is over", qUtf8Printable(staged));
        return false;
    }
    removeFolder(staged);
    return true;
}

// Unpacks the checked archive beside the live folder, checks it against its
// signed manifest and the release's version, and only then puts it in the
// staged folder's place. Whatever fails leaves no staged folder behind.
void stage(const UpdateSite& site, const QString& archive, qint64 unpackedSize, const QString& version)
{
    const QString partial = site.partialApp();
    const QString staged = site.stagedApp();
    // Tested ahead of the try block, so that this refusal leaves both folders as they are.
    if (FolderInUse::byRunningProgram(staged))
        throw UpdateError::stageFailed(QStringLiteral("%1 is in use by a running Vorn").arg(staged));
    try {
        // Remains of an earlier attempt must go first, or their files would mix with the newly
        // unpacked ones.
        removeFolder(partial);
        if (!QDir().mkpath(partial))
            throw UpdateError::stageFailed(QStringLiteral("Could not create %1").arg(partial));
        // The download was measured against the temporary folder; the unpacked files land beside
        // the installation, which may be on another volume.
        if (!hasRoomFor(site.installFolder(), unpackedSize))
            throw UpdateError::stageFailed(notEnoughRoom(site.installFolder(), unpackedSize));
        UpdateVerifier::unpack(archive, partial);
        const UpdateManifest manifest = UpdateVerifier(site.keyring).verifyFolder(partial);
        // A valid signature alone does not show that this is the release asked for: a signed 2.3
        // offered as 2.4 stops here.
        if (manifest.version != version)
            throw UpdateError::stageFailed(
                QStringLiteral("its signed manifest is for version %1, not %2").arg(manifest.version, version));
        UpdateVerifier::checkExecutable(partial, version);
        // The order matters: the old staged folder goes first, the check confirms that its name is
        // free, and only then does the rename give the finished folder that name. Until then the
        // new files exist only under the partial name.
        if (!removeStagedUnlessInUse(site) || QFileInfo::exists(staged) || !QDir().rename(partial, staged))
            throw UpdateError::stageFailed(QStringLiteral("Could not move the update to %1").arg(staged));
    } catch (...) {
        removeFolder(partial);
        // This also drops a staged folder left by an earlier run, unless a program runs from it or
        // a trial still needs it.
        removeStagedUnlessInUse(site);
        throw;
    }
}

UpdateError asUpdateError(std::exception_ptr error, UpdateError (*wrap)(const QString&))
{
    // Rethrowing lets the catch clauses sort the stored exception by type. An UpdateError passes
    // unchanged, so a cancellation keeps the kind that steps() looks for; other errors keep only
    // their text, inside the kind that `wrap` builds.
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError& known) {
        return known;
    } catch (const VornError& other) {
        return wrap(other.description());
    } catch (const std::exception& other) {
        return wrap(QString::fromLocal8Bit(other.what()));
    }
}

}

AppUpdater::AppUpdater(UpdateSite site, QUrl archiveURL, qint64 announcedSize, QString version,
                       bool allowsMeteredNetwork, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_site(std::move(site))
    , m_archiveURL(std::move(archiveURL))
    , m_announcedSize(announcedSize)
    , m_version(std::move(version))
    , m_allowsMeteredNetwork(allowsMeteredNetwork)
    , m_callbacks(std::move(callbacks))
{
}

AppUpdater::~AppUpdater() = default;

QUrl AppUpdater::signatureURL(const QUrl& archiveURL)
{
    // Only the path changes: "Vorn.tar.gz" becomes "Vorn.tar.gz.sig", and a query stays behind it.
    QUrl url = archiveURL;
    url.setPath(archiveURL.path() + QStringLiteral(".sig"));
    return url;
}

std::optional<UpdateError> AppUpdater::refusal() const
{
    const QString folder = m_site.installFolder();
    // The folder that holds the installation must be writable, because staging creates, renames
    // and removes entries in it.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return UpdateError::notWritable(folder);
    if (!FeedAddress::isAllowed(m_archiveURL))
        return UpdateError::downloadFailed(QStringLiteral("the release names its archive at %1, which is not an https address")
                                               .arg(m_archiveURL.toDisplayString()));
    // The announced size later serves as the download's limit, so zero and negative values are
    // refused along with those over the ceiling.
    if (m_announcedSize <= 0 || m_announcedSize > ResumableDownload::ceiling)
        return UpdateError::downloadFailed(QStringLiteral("the release archive's size (%1 bytes) is not between 1 byte and %2")
                                               .arg(m_announcedSize)
                                               .arg(QLocale::c().formattedDataSize(ResumableDownload::ceiling, 0,
                                                                                   QLocale::DataSizeIecFormat)));
    if (!hasRoomFor(QDir::tempPath(), m_announcedSize))
        return UpdateError::downloadFailed(notEnoughRoom(QDir::tempPath(), m_announcedSize));
    return std::nullopt;
}

void AppUpdater::start()
{
    // Here onError runs before start() returns. deleteLater() keeps the object valid until control
    // is back in the event loop.
    if (const std::optional<UpdateError> refused = refusal()) {
        report(*refused);
        deleteLater();
        return;
    }
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without it, and run() deletes the object at its end.
    run();
}

QCoro::Task<> AppUpdater::removeLeftoverRuns()
{
    // The set is copied on the calling thread, so the worker does not read it while runs add or
    // remove folders.
    auto removing = offMainThread([active = activeRunFolders] {
        const QDir temp = QDir::temp();
        const QStringList leftovers =
            temp.entryList({kRunFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : leftovers) {
            const QString folder = temp.filePath(name);
            // Another user's runs in a shared temporary folder are theirs to tidy.
            if (!active.contains(folder) && !belongsToAnotherLiveProcess(name) &&
                QFileInfo(folder).ownerId() == ::geteuid())
                removeFolder(folder);
        }
    });
    co_await removing;
}

void AppUpdater::cancel()
{
    // The flag covers the moments without a transfer, when steps() or download() picks it up.
    // m_download is a QPointer and turns null once its transfer is deleted.
    m_cancelled = true;
    if (m_download)
        m_download->cancel();
}

void AppUpdater::report(const UpdateError& error)
{
    if (m_reported)
        return;
    // Set before the callback, so that an error raised from inside it cannot be reported a second
    // time.
    m_reported = true;
    if (m_callbacks.onError)
        m_callbacks.onError(error);
}

void AppUpdater::progress(Progress::Kind kind)
{
    if (m_callbacks.onProgress)
        m_callbacks.onProgress(Progress {kind});
}

QCoro::Task<> AppUpdater::run()
{
    progress(Progress::Kind::starting);
    const QString runFolder =
        QDir::temp().filePath(kRunFolderPrefix + QString::number(QCoreApplication::applicationPid()) + u'-' +
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(runFolder)) {
        report(UpdateError::downloadFailed(QStringLiteral("Could not create temp dir: ") + runFolder));
    } else {
        // Registered for as long as the run lasts, so that removeLeftoverRuns() passes over it.
        activeRunFolders.insert(runFolder);
        auto stepping = steps(runFolder);
        // steps() takes the folder name by reference; awaiting it here keeps that string alive
        // until it ends.
        co_await stepping;
        // Cleans up after failed and cancelled runs; after a successful one steps() has already
        // removed the folder.
        removeFolder(runFolder);
        activeRunFolders.remove(runFolder);
    }
    deleteLater();
}

QCoro::Task<> AppUpdater::download(const QUrl& url, const QString& file, qint64 limit, bool isArchive)
{
    ResumableDownload::Progress onProgress;
    if (isArchive) {
        onProgress = [this](int percent, qint64 received, qint64 total) {
            if (!m_cancelled && m_callbacks.onProgress)
                m_callbacks.onProgress(Progress {Progress::Kind::downloading, percent, received, total});
        };
    }
    // cancel() may resume this coroutine from inside the transfer's own cancel(),
    // so the transfer is deleted later, never while that call runs.
    const QScopedPointer<ResumableDownload, QScopedPointerDeleteLater> transfer(
        new ResumableDownload(m_session, url, file, onProgress, {}, limit));
    if (!isArchive)  // the signature: its cap is our own
        transfer->setLimitSource(QStringLiteral("that Vorn accepts for a release signature"));
    m_download = transfer.get();
    // A cancel() that came before this transfer existed, such as between the archive and its
    // signature, found nothing to stop, so it is made up for here.
    if (m_cancelled)
        transfer->cancel();
    auto running = transfer->run();
    co_await running;
}

QCoro::Task<> AppUpdater::steps(const QString& runFolder)
{
    const QDir folder(runFolder);
    const QString archive = folder.filePath(QStringLiteral("Vorn-%1.tar.gz").arg(m_version));
    const QString signature = archive + QStringLiteral(".sig");
    try {
        if (!m_allowsMeteredNetwork && networkIsMetered())
            throw UpdateError::downloadFailed(QStringLiteral("the network connection is metered"));
        auto fetching = download(m_archiveURL, archive, m_announcedSize, true);
        co_await fetching;
        auto fetchingSignature = download(signatureURL(m_archiveURL), signature, kSignatureLimit, false);
        co_await fetchingSignature;
    } catch (...) {
        const UpdateError error = asUpdateError(std::current_exception(), UpdateError::downloadFailed);
        // A cancelled run ends silently, without onError; other failures of either download are
        // reported.
        if (error.kind() != UpdateError::Kind::cancelled)
            report(error);
        co_return;
    }
    if (m_cancelled)
        co_return;

    progress(Progress::Kind::verifying);
    qint64 unpackedSize = 0;
    try {
        const UpdateVerifier verifier(m_site.keyring);
        // The signature is checked before the archive's listing is read, and a failure there skips
        // the listing. The listing then yields the unpacked size that stage() compares with the
        // free space.
        auto verifying = offMainThread([verifier, signature, archive] {
            verifier.verifySignature(signature, archive);
            return UpdateVerifier::checkArchive(archive);
        });
        unpackedSize = co_await verifying;
    } catch (...) {
        report(asUpdateError(std::current_exception(), UpdateError::stageFailed));
        co_return;
    }
    if (m_cancelled)
        co_return;

    progress(Progress::Kind::staging);
    try {
        // The lambda carries copies of the members, so the worker thread does not touch this
        // object.
        auto staging = offMainThread([site = m_site, archive, unpackedSize, version = m_version] {
            stage(site, archive, unpackedSize, version);
        });
        co_await staging;
    } catch (...) {
        report(asUpdateError(std::current_exception(), UpdateError::stageFailed));
        co_return;
    }
    // Cancelling during staging does not undo it: the staged folder stays, but neither the ready
    // progress nor onReady follows.
    if (m_cancelled)
        co_return;

    // Removed before the run is announced as ready, since an owner may quit the application in
    // onReady. A failure here ends the run with an error although the update is already staged.
    if (!QDir(runFolder).removeRecursively()) {
        report(UpdateError::cleanupFailed(QStringLiteral("Could not remove %1").arg(runFolder)));
        co_return;
    }
    progress(Progress::Kind::ready);
    if (m_callbacks.onReady)
        m_callbacks.onReady();
}

std::optional<QString> AppUpdater::stagedVersion(const UpdateSite& site)
{
    // Reads the manifest without comparing any files; stagedBundleMatches() does that.
    const std::optional<UpdateManifest> manifest = UpdateManifest::read(site.stagedApp());
    return manifest ? std::optional(manifest->version) : std::nullopt;
}

QCoro::Task<bool> AppUpdater::stagedBundleMatches(UpdateSite site, QString version)
{
    // The cheap comparison comes first and spares hashing the files. Without a readable manifest
    // there is no version, which equals no string, so the answer is false.
    if (stagedVersion(site) != version)
        co_return false;
    auto checking = offMainThread([site] {
        try {
            UpdateVerifier(site.keyring).verifyFolder(site.stagedApp());
            return true;
        } catch (const VornError&) {
            return false;
        }
    });
    const bool valid = co_await checking;
    co_return valid;
}

QCoro::Task<> AppUpdater::discardStaged(UpdateSite site)
{
    // Whether the folder was removed or kept is not passed on.
    auto removing = offMainThread([site] { removeStagedUnlessInUse(site); });
    co_await removing;
}

void AppUpdater::cleanupStaged(const UpdateSite& site, const QString& currentVersion, bool keepPending)
{
    UpdateInstaller::cleanupLaunchAgents(site.jobsFolder);
    removeFolder(site.partialApp());
    const std::optional<QString> staged = stagedVersion(site);
    // A staged version that was installed once and did not start is not kept.
    if (keepPending && staged && ReleasesChecker::compareVersions(*staged, currentVersion) > 0 &&
        staged != UpdateTrial::failedVersion(site.liveApp))
        return;
    // The removal continues off this thread after the function has returned; discardStaged() takes
    // its own copy of the site for that.
    discardStaged(site);
}

bool AppUpdater::performSwapAndRelaunch(const UpdateSite& site)
{
    // A repeated call reports success again without starting a second worker for the same
    // installation.
    if (swapScheduledFor == site.liveApp)
        return true;
    if (!QFileInfo::exists(site.stagedApp()))
        return false;
    const QString executable = site.executable();
    if (!QFileInfo(executable).isExecutable()) {
        qCWarning(lcUpdater) << "Vorn: failed to locate executable for updater worker";
        return false;
    }
    try {
        UpdateInstaller::submitWorker(qint32(QCoreApplication::applicationPid()), site.liveApp, site.stagedApp(),
                                      executable, site.jobsFolder);
    } catch (const VornError& error) {
        qCWarning(lcUpdater).noquote() << "Vorn: failed to start updater worker:" << error.description();
        return false;
    }
    // Recorded only once the worker was accepted, so a failed attempt can be repeated.
    swapScheduledFor = site.liveApp;
    return true;
}
