/*
 * Keeps the whole updater state in plain public fields, so a test can preset them, call the code
 * under test and read back what was requested. The setters for state, error, notice and
 * confirmation store a changed value and then emit their own signal, while the preference setters
 * share one signal through a template helper. Checks, confirmation requests and install requests
 * are only recorded, and no update is fetched or installed. Set the state before requesting a
 * confirmation or an install, because both decide from it.
 */
#pragma once

#include "Updater/UpdateControlling.h"

// An update controller whose state tests set directly. installAndRestart
// follows the controller's rules: a release without a disk image records the
// controller's error; a mismatched version or any other state does nothing.
class FakeUpdateController : public UpdateControlling {
public:
    UpdateCheckState state() const override { return current; }
    // The new value is stored before the signal, so a slot that calls state() sees it. Setting an
    // equal state emits nothing, and writing the field directly bypasses the signal.
    void setState(const UpdateCheckState& state)
    {
        if (state == current)
            return;
        current = state;
        emit stateChanged();
    }

    std::optional<QString> lastError() const override { return error; }
    void setLastError(const std::optional<QString>& value) override
    {
        if (value == error)
            return;
        error = value;
        emit lastErrorChanged();
    }

    std::optional<QString> notice() const override { return noticeText; }
    void setNotice(const std::optional<QString>& value)
    {
        if (value == noticeText)
            return;
        noticeText = value;
        emit noticeChanged();
    }
    std::optional<QString> noticeText;

    std::optional<AvailableUpdate> confirmationUpdate() const override { return confirmation; }
    void setConfirmationUpdate(const std::optional<AvailableUpdate>& update) override
    {
        if (update == confirmation)
            return;
        confirmation = update;
        emit confirmationUpdateChanged();
    }

    std::optional<QString> deferredPromptVersion() const override { return deferred; }
    // Emits no signal and does not count as saved until persist() runs.
    void setDeferredPromptVersion(const std::optional<QString>& version) override { deferred = version; }

    QString channel() const override { return channelName; }
    void setChannel(const QString& name) override { assignPreference(channelName, name); }
    bool autoCheck() const override { return check; }
    void setAutoCheck(bool on) override { assignPreference(check, on); }
    bool backgroundDownload() const override { return download; }
    void setBackgroundDownload(bool on) override { assignPreference(download, on); }
    bool autoNotify() const override { return notify; }
    void setAutoNotify(bool on) override { assignPreference(notify, on); }

    bool canVerifyUpdates() const override { return verifies; }
    bool verifies = true;

    // Takes a snapshot, so a later change to the deferred version leaves the persisted one as it
    // was until the next call.
    void persist() override { persistedDeferredVersion = deferred; ++persistCount; }
    void checkForUpdates() override { ++checkCount; }
    void requestUpdateConfirmation() override
    {
        ++confirmationRequests;
        // An available release without an image stops here, so neither the confirmation nor the
        // callback follows. The request has already been counted.
        if (current.kind == UpdateCheckState::Kind::available && current.update && !current.update->dmgURL) {
            setLastError(QStringLiteral("No installable DMG was attached to this release."));
            return;
        }
        // Stored before the callback runs, so the callback can read the update it should present.
        // With no update the earlier confirmation stays, yet the callback is still called.
        if (current.update)
            setConfirmationUpdate(current.update);
        if (presentUpdateConfirmation)
            presentUpdateConfirmation();
    }
    void installAndRestart(const std::optional<QString>& version) override
    {
        // Recorded before any check, so refused requests are listed too. A missing version is
        // stored as an empty string.
        installRequests << version.value_or(QString());
        // Without an explicit version, the current update's version is used, or an empty string if
        // there is no update.
        if (!current.canInstall(version.value_or(current.update ? current.update->version : QString())))
            return;
        if (current.kind == UpdateCheckState::Kind::available && !current.update->dmgURL)
            setLastError(QStringLiteral("No installable DMG was attached to this release."));
    }

    // Both arguments must have the same type T. Listeners get one common signal and must read the
    // getters to learn what changed; turning on a preference that is already on emits nothing.
    template<typename T>
    void assignPreference(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit preferencesChanged();
    }

    UpdateCheckState current;
    std::optional<QString> error;
    std::optional<AvailableUpdate> confirmation;
    std::optional<QString> deferred;
    std::optional<QString> persistedDeferredVersion;
    QString channelName = QStringLiteral("stable");
    bool check = true;
    bool download = false;
    bool notify = true;
    int persistCount = 0;
    int checkCount = 0;
    int confirmationRequests = 0;
    QStringList installRequests;
};
