/*
 * Turns the update controller's state into the texts and the button of the updates block, and
 * passes the user's choices back. Each getter asks the controller afresh and picks its result by
 * the kind of state, so nothing here can go stale; a view only has to read again on changed(). The
 * button's look comes from action() and its effect from performAction(), two separate switches
 * over the same kinds that have to agree. The date helpers at the end turn check times into local,
 * localized text.
 */
#include "AppView/ViewModels/Status/StatusUpdatesVM.h"

#include "Shared/Localized.h"
#include "Updater/UpdateControlling.h"

#include <QLocale>
#include <QRegularExpression>

using Kind = UpdateCheckState::Kind;

StatusUpdatesVM::StatusUpdatesVM(UpdateControlling& updates, QObject* parent)
    : QObject(parent), m_updates(updates)
{
    // Signals are connected straight to changed(), so whichever part of the controller changes, a
    // view rereads everything. The controller is held by reference and must outlive this object's
    // use of it.
    connect(&updates, &UpdateControlling::stateChanged, this, &StatusUpdatesVM::changed);
    connect(&updates, &UpdateControlling::lastErrorChanged, this, &StatusUpdatesVM::changed);
    connect(&updates, &UpdateControlling::noticeChanged, this, &StatusUpdatesVM::changed);
    connect(&updates, &UpdateControlling::preferencesChanged, this, &StatusUpdatesVM::changed);
}

QString StatusUpdatesVM::primaryLine() const
{
    const UpdateCheckState state = m_updates.state();
    switch (state.kind) {
    case Kind::idle:
        // Either sign is enough: an error the controller holds now, or a state that records a
        // failed check.
        if (m_updates.lastError() || state.checkFailed)
            return localized("status.updates.error_primary", "Update check failed",
                             "Primary update status line when checking for updates failed");
        return localized("status.updates.up_to_date_primary", "Vorn is up to date",
                         "Primary update status line when no update is available");
    case Kind::downloading:
        return localized("status.updates.downloading_primary", "Downloading update…",
                         "Primary update status line while the new build is downloading");
    // Both kinds share this line; only secondaryLine() tells an update still to be downloaded from
    // one ready to install.
    case Kind::available:
    case Kind::ready:
        return localized("status.updates.available_primary", "Vorn %1 is available",
                         "Primary update status line when a new version is available; placeholder is the version "
                         "string")
            .arg(state.update ? state.update->version : QString());
    // Leaves the switch for the return below it. As there is no default label, compilers that
    // check enum switches can point out a newly added kind, which would otherwise read as
    // checking.
    case Kind::checking:
        break;
    }
    return localized("status.updates.checking_primary", "Checking for updates…",
                     "Primary update status line while a check is in progress");
}

QString StatusUpdatesVM::secondaryLine() const
{
    // One copy of the state serves the whole call, so the kind, percentage and version in a line
    // belong together.
    const UpdateCheckState state = m_updates.state();
    const std::optional<QString> error = m_updates.lastError();
    switch (state.kind) {
    case Kind::idle:
        if (state.checkFailed) {
            // The reason, of a background check too, above the time of the last check that worked.
            const QString since = lastSuccessfulCheckText(state.lastCheck);
            // The controller's current error wins over the reason stored in the state. With the
            // reason "Timed out" and no earlier success, the result is "Timed out", a line break
            // and "No check has succeeded yet"; with no reason the second part stands alone.
            const QString reason = error ? *error : state.failureReason;
            return reason.isEmpty() ? since : reason + QLatin1Char('\n') + since;
        }
        // Here the check itself did not fail, so an error replaces the time of the last check
        // instead of standing above it.
        return error ? *error : lastCheckedText(state.lastCheck);
    case Kind::downloading:
        return localized("status.updates.downloading_secondary", "Downloading · %1%",
                         "Secondary update status line during download; placeholder is the percent complete")
            .arg(state.percent);
    case Kind::available:
        // The order sets what the user sees first: an error hides the notice about verification,
        // and that notice hides the download size.
        if (error)
            return *error;
        if (!m_updates.canVerifyUpdates())
            return UpdateControlling::cannotVerifyText();
        return localized("status.updates.available_secondary", "Ready to download · %1",
                         "Secondary update status line when a new version is available; placeholder is the "
                         "download size or em dash")
            .arg(state.update && state.update->sizeText ? *state.update->sizeText : QStringLiteral("—"));
    case Kind::ready:
        return localized("status.updates.ready_secondary", "%1 is ready to install",
                         "Secondary update status line once the staged bundle is ready; placeholder is the version")
            .arg(state.update ? state.update->version : QString());
    case Kind::checking:
        break;
    }
    return localized("status.updates.checking_secondary", "Checking GitHub releases…",
                     "Secondary update status line while a check is in progress");
}

std::optional<QString> StatusUpdatesVM::notice() const { return m_updates.notice(); }

// True for one kind only, although secondaryLine() can return the controller's error in the idle
// state too; there primaryLine() already announces the failure.
bool StatusUpdatesVM::secondaryIsError() const
{
    return m_updates.state().kind == Kind::available && m_updates.lastError().has_value();
}

// The two flags are primary and enabled, in that order. Kinds that return enabled as false must
// stay the ones performAction() ignores.
StatusUpdatesVM::Action StatusUpdatesVM::action() const
{
    const UpdateCheckState state = m_updates.state();
    switch (state.kind) {
    case Kind::idle:
        return {localized("status.updates.check", "Check Now",
                          "Updates action button label to trigger a manual update check"),
                false, true};
    case Kind::downloading:
        return {localized("status.updates.downloading_button", "Downloading… %1%",
                          "Updates action button label while the download is in progress; placeholder is the "
                          "percent complete")
                    .arg(state.percent),
                false, false};
    case Kind::available:
    case Kind::ready:
        return {localized("status.updates.install", "Review Update",
                          "Updates action button to review release notes before installing"),
                true, true};
    case Kind::checking:
        break;
    }
    return {localized("status.updates.checking_button", "Checking…",
                      "Updates action button label while a check is in progress"),
            false, false};
}

// Reads the state again at the moment of the call, so if it has moved on since the button was
// drawn, the current kind decides. An update that has begun downloading in between, for example,
// makes the press do nothing.
void StatusUpdatesVM::performAction()
{
    switch (m_updates.state().kind) {
    case Kind::idle:
        m_updates.checkForUpdates();
        break;
    case Kind::available:
    case Kind::ready:
        // Only asks the controller for the confirmation step; nothing is installed from here.
        m_updates.requestUpdateConfirmation();
        break;
    case Kind::downloading:
    case Kind::checking:
        break;
    }
}

// The values are fixed identifiers that must not be translated, while the labels are localized.
// The list is built anew on each call, in the order shown here.
QList<StatusUpdatesVM::ChannelOption> StatusUpdatesVM::channelOptions()
{
    return {
        {QStringLiteral("stable"),
         localized("update.channel.stable", "Stable", "Display name for the Stable update channel")},
        {QStringLiteral("release_candidate"),
         localized("update.channel.release_candidate", "Release Candidate",
                   "Display name for the Release Candidate update channel")},
        {QStringLiteral("dev"), localized("update.channel.dev", "Dev", "Display name for the Dev update channel")},
    };
}

// The preferences have no copy here: getters read the controller, and setters neither store the
// value nor emit changed() themselves. A view hears of a change through the controller's
// preferencesChanged.
QString StatusUpdatesVM::channel() const { return m_updates.channel(); }
void StatusUpdatesVM::setChannel(const QString& channel) { m_updates.setChannel(channel); }
bool StatusUpdatesVM::autoCheck() const { return m_updates.autoCheck(); }
void StatusUpdatesVM::setAutoCheck(bool on) { m_updates.setAutoCheck(on); }
bool StatusUpdatesVM::backgroundDownload() const { return m_updates.backgroundDownload(); }
void StatusUpdatesVM::setBackgroundDownload(bool on) { m_updates.setBackgroundDownload(on); }
bool StatusUpdatesVM::autoNotify() const { return m_updates.autoNotify(); }
void StatusUpdatesVM::setAutoNotify(bool on) { m_updates.setAutoNotify(on); }

QString StatusUpdatesVM::lastCheckedText(const std::optional<QDateTime>& lastChecked, const QDateTime& now)
{
    if (!lastChecked)
        return localized("status.updates.never_checked", "Never checked",
                         "Secondary update line when there is no prior check timestamp");
    const QLocale locale;
    const QDateTime local = lastChecked->toLocalTime();
    // Both sides are compared as local dates. A check at 23:30 UTC on the 18th is 01:30 on the
    // 19th at UTC+2, so on the 19th it counts as today there.
    if (local.date() == now.toLocalTime().date())
        return localized("status.updates.last_checked_today", "Last checked today at %1",
                         "Last-checked text when the last check was today; placeholder is the local time")
            .arg(locale.toString(local.time(), QLocale::ShortFormat));
    return localized("status.updates.last_checked_date", "Last checked %1",
                     "Last-checked text when the last check was before today; placeholder is the formatted date "
                     "and time")
        .arg(dateAndTime(local));
}

// Follows the same local-day rule as lastCheckedText(), but with wording that makes clear the time
// belongs to an earlier check, not to the one that just failed.
QString StatusUpdatesVM::lastSuccessfulCheckText(const std::optional<QDateTime>& lastSuccess, const QDateTime& now)
{
    if (!lastSuccess)
        return localized("status.updates.never_succeeded", "No check has succeeded yet",
                         "Secondary update line after a failed check when no check ever succeeded");
    const QDateTime local = lastSuccess->toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return localized("status.updates.last_success_today", "Last successful check today at %1",
                         "After a failed check: the last check that worked was today; placeholder is the local time")
            .arg(QLocale().toString(local.time(), QLocale::ShortFormat));
    return localized("status.updates.last_success_date", "Last successful check %1",
                     "After a failed check: the last check that worked; placeholder is the date and time")
        .arg(dateAndTime(local));
}

// Expects a time already converted to local, as both callers do, and converts nothing itself.
QString StatusUpdatesVM::dateAndTime(const QDateTime& local)
{
    // The medium date style ("Dec 19, 2026"): the locale's long date without
    // the weekday and with the month's short name.
    const QLocale locale;
    // In US English this starts as "dddd, MMMM d, yyyy", becomes "MMMM d, yyyy" and then "MMM d,
    // yyyy", which gives "Dec 19, 2026".
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // Four d's in a row mean the weekday's full name; the punctuation and blanks after it go too.
    // The day of the month, "d" or "dd", is too short to match and stays.
    dateFormat.remove(QRegularExpression(QStringLiteral("d{4}[,.\\s]*")));
    dateFormat.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    // Where a locale puts the weekday last, removing it can leave a blank at the end.
    dateFormat = dateFormat.trimmed();
    return locale.toString(local.date(), dateFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}
