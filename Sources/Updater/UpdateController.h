#pragma once

#include "Updater/UpdateChannel.h"
#include "Updater/UpdateControlling.h"
#include "Updater/UpdateSite.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

class AppUpdater;

// The application's self-update policy: asks the release feed when the user
// asks, once after launch and then daily; offers what it finds, downloads it
// in the background when allowed, and on the user's confirmation hands the
// swap to the worker and quits. At most one check and one download run at a
// time; a newer one supersedes the older, whose late results are dropped.
// Lives on the main thread.
class UpdateController : public UpdateControlling {
    Q_OBJECT
public:
    struct Options {
        QString prefsPath;       // update-prefs.json
        QString currentVersion;  // the running application's short version
        UpdateSite site;
        QUrl feed;               // the releases list
        // The application's executable, which asks the feed in a short-lived
        // process of its own (so this one never loads TLS); empty asks it here.
        QString checkProgram = {};
    };

    // The running application's: its preferences file, version, folder and feed.
    static Options standardOptions();

    explicit UpdateController(Options options, QObject* parent = nullptr);
    ~UpdateController() override;

    UpdateCheckState state() const override { return m_state; }
    std::optional<QString> lastError() const override { return m_lastError; }
    void setLastError(const std::optional<QString>& error) override;
    std::optional<QString> notice() const override;
    std::optional<AvailableUpdate> confirmationUpdate() const override { return m_confirmationUpdate; }
    void setConfirmationUpdate(const std::optional<AvailableUpdate>& update) override;
    std::optional<QString> deferredPromptVersion() const override { return m_deferredPromptVersion; }
    void setDeferredPromptVersion(const std::optional<QString>& version) override;

    QString channel() const override;
    void setChannel(const QString& channel) override;
    bool autoCheck() const override { return m_autoCheck; }
    void setAutoCheck(bool on) override;
    bool backgroundDownload() const override { return m_backgroundDownload; }
    void setBackgroundDownload(bool on) override;
    bool autoNotify() const override { return m_autoNotify; }
    void setAutoNotify(bool on) override;

    bool canVerifyUpdates() const override;
    void persist() override;
    void checkForUpdates() override;
    void requestUpdateConfirmation() override;
    void installAndRestart(const std::optional<QString>& matchingVersion) override;

    // Launch housekeeping: leftover workers and stale staged folders go; with
    // the daily check on, the first background check and the daily timer.
    void startAutomaticChecks();
    // A background check now (nothing while a download runs).
    void backgroundCheck();
    bool dailyCheckScheduled() const { return m_dailyTimer.isActive(); }

signals:
    // On every assignment of the state, also of an equal one.
    void stateDidChange();

private:
    // What the user is told of the version that was installed and did not
    // start here, while no later release is known.
    void setFailedVersion(const std::optional<QString>& version);
    // Why the offered release has no archive to install: the reason its archive was refused, if it was.
    QString noArchiveText(const AvailableUpdate& update) const;
    QCoro::Task<> runCheck(bool userInitiated, quint64 generation);
    void checkFailed(const QString& description, bool userInitiated);
    void setState(const UpdateCheckState& state);
    void scheduleBackgroundChecker();
    void presentConfirmation(const AvailableUpdate& update, bool automatic);
    void offer(const AvailableUpdate& update);
    void performSwap(const QString& version);
    void startDownload(const AvailableUpdate& info, bool autoInstall, bool notifyWhenDone, bool allowsMetered);
    void cancelDownload();
    bool downloadRuns() const { return !m_updater.isNull(); }

    QString m_prefsPath;
    QString m_currentVersion;
    std::optional<QString> m_failedVersion;  // recorded by the worker that swapped it back out
    std::optional<std::pair<QString, QString>> m_archiveRefusal;  // version, reason
    UpdateSite m_site;
    QUrl m_feed;
    QString m_checkProgram;
    QNetworkAccessManager m_session;

    UpdateCheckState m_state;
    std::optional<QDateTime> m_lastSuccessfulCheck;
    std::optional<QString> m_lastError;
    std::optional<AvailableUpdate> m_confirmationUpdate;
    UpdateChannel m_channel = UpdateChannel::stable;
    bool m_autoCheck = true;
    bool m_autoNotify = false;
    bool m_backgroundDownload = true;
    std::optional<QString> m_deferredPromptVersion;

    quint64 m_checkGeneration = 0;  // advanced by every check: an older one stops at its next step
    QPointer<AppUpdater> m_updater;
    qint64 m_downloadGeneration = 0;
    std::optional<AvailableUpdate> m_backgroundDownloadInfo;
    QTimer m_dailyTimer;
};
