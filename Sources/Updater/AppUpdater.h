#pragma once

#include "Updater/UpdateError.h"
#include "Updater/UpdateSite.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class ResumableDownload;

// One update run for one release: downloads the archive and its detached
// signature into a private temporary folder, verifies the signature before
// anything is unpacked, checks the archive's listing, unpacks it beside the
// installed folder, checks every file against the signed manifest and only
// then renames it to the staged folder. Reports through three callbacks on
// the thread that started it; the tools and the hashing run off that thread.
// A run deletes itself once it has ended (create it with new and watch it
// through a QPointer); cancel() is how an owner lets go of it.
// Also the operations on the staged folder outside a run.
class AppUpdater : public QObject {
    Q_OBJECT
public:
    struct Progress {
        enum class Kind { downloading, starting, verifying, staging, ready };
        Kind kind = Kind::starting;
        int percent = 0;
        qint64 receivedBytes = 0;
        qint64 totalBytes = 0;

        bool operator==(const Progress&) const = default;
    };

    struct Callbacks {
        std::function<void(const Progress&)> onProgress;
        std::function<void(const UpdateError&)> onError;  // at most once, then nothing more
        std::function<void()> onReady;                    // right after the ready progress
    };

    // `announcedSize`: the archive's size as the feed gave it; a larger
    // download is refused, as is one over ResumableDownload::ceiling.
    AppUpdater(UpdateSite site, QUrl archiveURL, qint64 announcedSize, QString version, bool allowsMeteredNetwork,
               Callbacks callbacks, QObject* parent = nullptr);
    ~AppUpdater() override;

    // The asset of the archive's detached signature, beside the archive.
    static QUrl signatureURL(const QUrl& archiveURL);

    // Begins the run and returns at once. An install folder this user cannot
    // write, an address the feed may not name or an archive too large for the
    // ceiling or the free space report their error at once, and nothing else happens.
    void start();
    // Stops reporting progress and cuts the transfer short; a step already
    // running off the thread finishes first.
    void cancel();

    // The staged folder's version, from its manifest.
    static std::optional<QString> stagedVersion(const UpdateSite& site);
    // A staged folder of exactly `version` whose files match its signed manifest.
    static QCoro::Task<bool> stagedBundleMatches(UpdateSite site, QString version);
    // Removes the staged folder; never fails.
    static QCoro::Task<> discardStaged(UpdateSite site);
    // At launch: removes leftover workers, and the staged folder unless it is
    // newer than `currentVersion` and `keepPending` is set.
    static void cleanupStaged(const UpdateSite& site, const QString& currentVersion, bool keepPending);
    // Removes what killed runs left in the temporary folder, off the calling
    // thread; the folders of this process's runs that have not ended stay.
    static QCoro::Task<> removeLeftoverRuns();
    // Hands the swap to the worker; true once it was handed over in this
    // process (the caller must now quit), false when nothing was.
    static bool performSwapAndRelaunch(const UpdateSite& site);

private:
    QCoro::Task<> run();
    QCoro::Task<> steps(const QString& runFolder);
    QCoro::Task<> download(const QUrl& url, const QString& file, qint64 limit, bool isArchive);
    std::optional<UpdateError> refusal() const;
    void report(const UpdateError& error);
    void progress(Progress::Kind kind);

    UpdateSite m_site;
    QUrl m_archiveURL;
    qint64 m_announcedSize;
    QString m_version;
    bool m_allowsMeteredNetwork;
    Callbacks m_callbacks;
    QNetworkAccessManager m_session;
    QPointer<ResumableDownload> m_download;
    bool m_cancelled = false;
    bool m_reported = false;
};
