/*
 * Drives the update cycle: a check asks the feed, an available release may be downloaded and
 * staged, and a ready one is swapped in before the program is asked to quit. runCheck() and the
 * download callbacks move m_state, and the install and prompt methods choose their action from it.
 * m_checkGeneration and m_downloadGeneration tell current results from late ones: raising a
 * counter retires whatever began under its old value. A user's check cancels a running download,
 * while a background check gives way to it.
 */
#include "Updater/UpdateController.h"

#include "Updater/UpdateTrial.h"

#include "Net/EnumRawValue.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"
#include "Updater/AppUpdater.h"
#include "Updater/AvailableRelease.h"
#include "Updater/ReleaseCheckProcess.h"
#include "Updater/ReleasesChecker.h"
#include "Updater/ShortVersion.h"
#include "Updater/UpdatePrefs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace {

constexpr auto kDailyCheck = std::chrono::hours(24);

QString noFittingArchiveText()
{
    return localized("update.error.no_dmg", "No installable archive was attached to this release.",
                     "Shown when the release has no matching DMG asset");
}

QString failedToStartText(const QString& version)
{
    return localized("update.error.failed_to_start", "Vorn %1 could not start on this computer and was not installed.",
                     "Shown once an installed update did not start and the previous version was put back")
        .arg(version);
}

QString swapFailedText()
{
    return localized("update.error.swap_failed", "Could not find the staged update. Try downloading again.",
                     "Shown when the swap script can't find the staged bundle");
}

UpdateCheckState idleNow()
{
    return UpdateCheckState::idle(QDateTime::currentDateTime());
}

}

UpdateController::Options UpdateController::standardOptions()
{
    const UpdateSite site = UpdateSite::running();
    // Only the application itself knows the check mode; any other program (a test) asks in its own process.
    const QString own = QCoreApplication::applicationFilePath();
    // Canonical paths resolve links, so a start through a symbolic link still counts as the
    // application. A missing file has an empty canonical path and does not match.
    const bool isApplication = QFileInfo(own).canonicalFilePath() == QFileInfo(site.executable()).canonicalFilePath();
    return {UpdatePrefs::defaultPath(), shortVersionString(), site, ReleasesChecker::releasesURL(),
            isApplication ? own : QString()};
}

UpdateController::UpdateController(Options options, QObject* parent)
    : UpdateControlling(parent)
    , m_prefsPath(std::move(options.prefsPath))
    , m_currentVersion(std::move(options.currentVersion))
    , m_site(std::move(options.site))
    , m_feed(std::move(options.feed))
    , m_checkProgram(std::move(options.checkProgram))
{
    // The fields are assigned directly because the setters would write the file back and start
    // checks.
    const UpdatePrefs prefs = UpdatePrefs::read(m_prefsPath);
    m_channel = prefs.channel;
    m_autoCheck = prefs.autoCheck;
    m_autoNotify = prefs.autoNotify;
    m_backgroundDownload = prefs.backgroundDownload;
    m_deferredPromptVersion = prefs.deferredPromptVersion;

    // Only prepares the timer; scheduleBackgroundChecker() starts it.
    m_dailyTimer.setInterval(kDailyCheck);
    connect(&m_dailyTimer, &QTimer::timeout, this, [this] {
        if (m_autoCheck)
            backgroundCheck();
    });
}

UpdateController::~UpdateController()
{
    // A QPointer to this object is still set while this body runs, so it is the raised generation
    // that silences the callbacks of the abandoned download.
    cancelDownload();
}

// stateChanged reports a real change only, stateDidChange every call, even one that sets an equal
// state. Both come after the assignment, so a listener reads the new state.
void UpdateController::setState(const UpdateCheckState& state)
{
    const bool changed = state != m_state;
    m_state = state;
    if (changed)
        emit stateChanged();
    emit stateDidChange();
}

void UpdateController::setLastError(const std::optional<QString>& error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void UpdateController::setConfirmationUpdate(const std::optional<AvailableUpdate>& update)
{
    if (update == m_confirmationUpdate)
        return;
    m_confirmationUpdate = update;
    emit confirmationUpdateChanged();
}

// Changes the field and announces it; the file is written by persist().
void UpdateController::setDeferredPromptVersion(const std::optional<QString>& version)
{
    if (version == m_deferredPromptVersion)
        return;
    m_deferredPromptVersion = version;
    emit preferencesChanged();
}

QString UpdateController::channel() const
{
    return enumRawValue(m_channel);
}

void UpdateController::setChannel(const QString& channel)
{
    // Text that names no channel selects stable.
    const UpdateChannel chosen = enumFromRawValue<UpdateChannel>(channel).value_or(UpdateChannel::stable);
    const bool changed = chosen != m_channel;
    m_channel = chosen;
    if (changed)
        emit preferencesChanged();
    persist();
    // Runs even when the channel stays the same, and cancels a running download, whose release may
    // not belong to the chosen channel.
    checkForUpdates();
}

void UpdateController::setAutoCheck(bool on)
{
    const bool changed = on != m_autoCheck;
    m_autoCheck = on;
    if (changed)
        emit preferencesChanged();
    persist();
    if (on) {
        // The timer first fires after a full 24 hours, so turning checks on asks once right away.
        backgroundCheck();
        scheduleBackgroundChecker();
    } else {
        // Stops later checks only; one already under way goes on to its end.
        m_dailyTimer.stop();
    }
}

void UpdateController::setAutoNotify(bool on)
{
    const bool changed = on != m_autoNotify;
    m_autoNotify = on;
    if (changed)
        emit preferencesChanged();
    persist();
}

void UpdateController::setBackgroundDownload(bool on)
{
    const bool changed = on != m_backgroundDownload;
    m_backgroundDownload = on;
    if (changed)
        emit preferencesChanged();
    persist();
    if (!on && m_backgroundDownloadInfo) {
        // Copied first, because cancelDownload() empties the field. The cancelled run's callbacks
        // no longer count, so the state has to be put back to available here.
        const AvailableUpdate info = *m_backgroundDownloadInfo;
        cancelDownload();
        setState(UpdateCheckState::available(info));
    } else if (on && m_state.kind == UpdateCheckState::Kind::available && m_state.update->dmgURL && !downloadRuns() &&
               canVerifyUpdates()) {
        // Nobody asked for this update in particular, so it neither installs itself nor uses a
        // metered connection.
        startDownload(*m_state.update, false, m_autoNotify, false);
    }
}

bool UpdateController::canVerifyUpdates() const
{
    return QFileInfo(m_site.keyring).isFile();
}

void UpdateController::persist()
{
    UpdatePrefs {m_channel, m_autoCheck, m_autoNotify, m_backgroundDownload, m_deferredPromptVersion}.write(m_prefsPath);
}

// The download must be cancelled first, since runCheck() gives up while one runs. The new
// generation also retires a check still waiting for its answer.
void UpdateController::checkForUpdates()
{
    cancelDownload();
    setState(UpdateCheckState::checking());
    setLastError(std::nullopt);
    // The returned task is dropped on purpose of the call: a QCoro task runs on without its
    // handle.
    runCheck(true, ++m_checkGeneration);
}

// Leaves the state alone while it asks, so a screen does not show "checking" for a check nobody
// requested.
void UpdateController::backgroundCheck()
{
    if (downloadRuns())
        return;
    runCheck(false, ++m_checkGeneration);
}

void UpdateController::scheduleBackgroundChecker()
{
    // Starting a running timer begins its 24 hours again.
    m_dailyTimer.start();
}

// The failed version is settled before the first check, because runCheck() compares the release it
// finds with it.
void UpdateController::startAutomaticChecks()
{
    // A program that does not run from an application folder (a bare test or
    // tool binary) has no installation to tidy or to update.
    if (!QFileInfo(m_site.executable()).isExecutable())
        return;
    // A record of the version that runs now is over: it started after all.
    if (UpdateTrial::failedVersion(m_site.liveApp) == m_currentVersion)
        UpdateTrial::forgetFailed(m_site.liveApp);
    setFailedVersion(UpdateTrial::failedVersion(m_site.liveApp));
    AppUpdater::cleanupStaged(m_site, m_currentVersion, m_autoCheck);
    if (m_autoCheck) {
        backgroundCheck();
        scheduleBackgroundChecker();
    }
}

// A user's check shows its error and offers what it finds; a background check heeds the failed
// version, the deferred prompt and the preferences. During each co_await the controller may be
// destroyed or another check may begin, so after one nothing of the object may be touched until
// superseded() or dropped() has been asked.
QCoro::Task<> UpdateController::runCheck(bool userInitiated, quint64 generation)
{
    const QPointer<UpdateController> self = this;
    // A newer check, the controller's end or a download that began meanwhile ends this one without a trace.
    const auto superseded = [&] { return !self || m_checkGeneration != generation; };
    const auto dropped = [&] { return superseded() || downloadRuns(); };

    if (!downloadRuns()) {
        auto tidying = AppUpdater::removeLeftoverRuns();
        co_await tidying;
        if (dropped())
            co_return;
    }

    std::optional<AvailableRelease> release;
    try {
        auto asking = m_checkProgram.isEmpty()
                          ? ReleasesChecker::check(m_currentVersion, m_channel, m_session, m_feed)
                          : ReleaseCheckProcess::check(m_checkProgram, {m_currentVersion, m_channel, m_feed});
        release = co_await asking;
    } catch (const VornError& error) {
        if (!superseded())
            checkFailed(ReleasesChecker::failureText(error), userInitiated);
        co_return;
    }
    if (dropped())
        co_return;
    // With 1.4.0 recorded as failed, 1.4.1 clears the record, while 1.4.0 itself keeps it and is
    // held back from background checks further down.
    if (release && m_failedVersion && ReleasesChecker::compareVersions(release->offer().version, *m_failedVersion) > 0) {
        UpdateTrial::forgetFailed(m_site.liveApp);  // a later release is offered as usual
        setFailedVersion(std::nullopt);
    }
    setLastError(std::nullopt);
    m_archiveRefusal.reset();
    // Stored with its version, so that noArchiveText() never gives this reason for another
    // release.
    if (release && release->archiveRefusal)
        m_archiveRefusal = std::pair(release->version, *release->archiveRefusal);
    // Counts as a success even when no newer release exists; checkFailed() shows this time after a
    // later failure.
    m_lastSuccessfulCheck = QDateTime::currentDateTime();
    if (!release) {
        // Nothing newer is offered on this channel, so a bundle staged earlier is discarded as
        // well.
        setState(idleNow());
        auto discarding = AppUpdater::discardStaged(m_site);
        co_await discarding;
        co_return;
    }

    const AvailableUpdate update = release->offer();
    // This version is already staged in this session, so the disk is not asked again; the state is
    // only renewed with the details the feed gives now.
    if (m_state.isReady(update.version)) {
        setState(UpdateCheckState::ready(update));
        if (userInitiated || m_autoNotify)
            presentConfirmation(update, !userInitiated);
        co_return;
    }
    setState(UpdateCheckState::available(update));
    // Finds a bundle that an earlier run of the program staged, which makes the update ready
    // without another download.
    auto matching = AppUpdater::stagedBundleMatches(m_site, update.version);
    const bool staged = co_await matching;
    if (dropped())
        co_return;
    if (staged) {
        setState(UpdateCheckState::ready(update));
        if (userInitiated || m_autoNotify)
            presentConfirmation(update, !userInitiated);
        co_return;
    }
    // Whatever is staged did not match this version and goes before a new download can begin.
    auto discarding = AppUpdater::discardStaged(m_site);
    co_await discarding;
    if (dropped())
        co_return;

    // A user's check ends with an offer or an error and starts no download; that waits for
    // installAndRestart(). The offer bypasses the deferred version.
    if (userInitiated) {
        if (!update.dmgURL)
            setLastError(noArchiveText(update));
        else
            offer(update);
        co_return;
    }
    if (update.version == m_failedVersion)
        co_return;  // only the user's own check offers it again
    // A prompt already set holds the download back. When the download starts, the prompt is left
    // to its end, and m_autoNotify travels along as notifyWhenDone.
    if (m_backgroundDownload && !m_confirmationUpdate && update.dmgURL && canVerifyUpdates())
        startDownload(update, false, m_autoNotify, false);
    else if (m_autoNotify && update.dmgURL)
        presentConfirmation(update, true);
}

// The refusal found by the last check explains more than the general text, but applies only to the
// release it was recorded for.
QString UpdateController::noArchiveText(const AvailableUpdate& update) const
{
    if (m_archiveRefusal && m_archiveRefusal->first == update.version)
        return m_archiveRefusal->second;
    return noFittingArchiveText();
}

std::optional<QString> UpdateController::notice() const
{
    return m_failedVersion ? std::optional(failedToStartText(*m_failedVersion)) : std::nullopt;
}

void UpdateController::setFailedVersion(const std::optional<QString>& version)
{
    if (version == m_failedVersion)
        return;
    m_failedVersion = version;
    emit noticeChanged();
}

void UpdateController::checkFailed(const QString& description, bool userInitiated)
{
    qCWarning(lcUpdater).noquote() << "Vorn: update check failed —" << description;
    // A background failure goes to the log and the state's failureReason, not to the error shown
    // to the user.
    if (userInitiated)
        setLastError(description);
    // An update already staged can still be installed when the feed cannot be reached, so ready
    // stays.
    if (m_state.kind != UpdateCheckState::Kind::ready)
        setState(UpdateCheckState::failedCheck(m_lastSuccessfulCheck, description));
}

void UpdateController::presentConfirmation(const AvailableUpdate& update, bool automatic)
{
    // An empty deferred version equals no release, so nothing is held back then.
    if (automatic && m_deferredPromptVersion == update.version)
        return;
    offer(update);
}

void UpdateController::offer(const AvailableUpdate& update)
{
    // Set before the hook runs, so that whatever it presents finds the update in place.
    setConfirmationUpdate(update);
    if (presentUpdateConfirmation)
        presentUpdateConfirmation();
}

void UpdateController::requestUpdateConfirmation()
{
    if (m_state.kind == UpdateCheckState::Kind::ready) {
        offer(*m_state.update);
    } else if (m_state.kind == UpdateCheckState::Kind::available) {
        if (!m_state.update->dmgURL)
            setLastError(noArchiveText(*m_state.update));
        else
            offer(*m_state.update);
    }
}

void UpdateController::installAndRestart(const std::optional<QString>& matchingVersion)
{
    // A prompt may outlive its release: a request for 1.2 does nothing once the state holds 1.3.
    // Without a version, whatever update the state holds is taken.
    if (!m_state.update || (matchingVersion && *matchingVersion != m_state.update->version))
        return;
    const AvailableUpdate update = *m_state.update;
    if (m_state.kind == UpdateCheckState::Kind::ready) {
        const QPointer<UpdateController> self = this;
        // Lets the caller return before the program is swapped and quits. The state may change
        // until then, so the version goes along and performSwap() tests it again.
        QTimer::singleShot(0, this, [self, version = update.version] {
            if (self)
                self->performSwap(version);
        });
    } else if (m_state.kind == UpdateCheckState::Kind::available) {
        if (!canVerifyUpdates())
            setLastError(UpdateControlling::cannotVerifyText());
        else if (!update.dmgURL)
            setLastError(noArchiveText(update));
        else
            startDownload(update, true, false, true);
    }
}

void UpdateController::performSwap(const QString& version)
{
    if (!m_state.isReady(version))
        return;
    if (!AppUpdater::performSwapAndRelaunch(m_site)) {
        setLastError(swapFailedText());
        // Leaves ready, so a repeated install request does nothing until a check finds the update
        // again.
        setState(idleNow());
        return;
    }
    if (terminateForUpdate)
        terminateForUpdate();
    else
        QCoreApplication::quit();
}

// Needs info.dmgURL to be set, as it is dereferenced below, and leaves the test to its callers,
// along with canVerifyUpdates(). The last three parameters decide whether the swap follows at
// once, whether a prompt follows, and whether a metered connection may be used.
void UpdateController::startDownload(const AvailableUpdate& info, bool autoInstall, bool notifyWhenDone,
                                     bool allowsMetered)
{
    cancelDownload();
    m_backgroundDownloadInfo = info;
    // Read after cancelDownload() has raised it, so the number belongs to this download alone.
    const qint64 generation = m_downloadGeneration;
    const QPointer<UpdateController> self = this;
    const auto current = [self, generation] { return self && self->m_downloadGeneration == generation; };

    AppUpdater::Callbacks callbacks;
    // The callbacks hold their own copy of `info`: the reference may point into m_state, which
    // setState() overwrites.
    callbacks.onProgress = [self, current, info](const AppUpdater::Progress& progress) {
        if (!current())
            return;
        switch (progress.kind) {
        case AppUpdater::Progress::Kind::downloading:
            self->setState(UpdateCheckState::downloading(progress.percent));
            break;
        case AppUpdater::Progress::Kind::ready:
            self->setState(UpdateCheckState::ready(info));
            break;
        default:
            // Any other phase shows as a download at 0 percent only when none is shown yet, so a
            // percentage already reached, say 100, does not fall back.
            if (self->m_state.kind != UpdateCheckState::Kind::downloading)
                self->setState(UpdateCheckState::downloading(0));
        }
    };
    callbacks.onError = [self, current, info, autoInstall, notifyWhenDone](const UpdateError& error) {
        if (!current())
            return;
        // Only a download the user asked for reports its error; a background one just returns to
        // available.
        if (autoInstall)
            self->setLastError(error.description());
        self->setState(UpdateCheckState::available(info));
        self->m_updater.clear();
        self->m_backgroundDownloadInfo.reset();
        // The user's own request is offered again at once, while a background download's prompt
        // still respects a deferred version.
        if (autoInstall)
            self->offer(info);
        else if (notifyWhenDone)
            self->presentConfirmation(info, true);
    };
    callbacks.onReady = [self, current, info, autoInstall, notifyWhenDone] {
        if (!current())
            return;
        // Has to come before performSwap(), which does nothing unless the state is ready with this
        // version.
        self->setState(UpdateCheckState::ready(info));
        self->setLastError(std::nullopt);
        self->m_updater.clear();
        self->m_backgroundDownloadInfo.reset();
        if (autoInstall)
            self->performSwap(info.version);
        else if (notifyWhenDone)
            self->presentConfirmation(info, true);
    };
    m_updater =
        new AppUpdater(m_site, *info.dmgURL, info.dmgBytes, info.version, allowsMetered, std::move(callbacks));
    // m_updater is assigned before the start, so a callback that arrives from inside start()
    // clears the run it belongs to.
    m_updater->start();
}

void UpdateController::cancelDownload()
{
    // The run may report its end from inside cancel(): it must find itself superseded already.
    ++m_downloadGeneration;
    // The local pointer lets both fields be emptied before cancel() runs, so code it calls back
    // into does not find the old run. m_state stays as it was; a caller that goes on sets the next
    // one.
    const QPointer<AppUpdater> abandoned = m_updater;
    m_updater.clear();
    m_backgroundDownloadInfo.reset();
    if (abandoned)
        abandoned->cancel();
}
