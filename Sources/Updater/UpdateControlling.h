#pragma once

#include "Updater/AvailableUpdate.h"
#include "Updater/UpdateCheckState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the rest of the application reads of and asks from the update controller:
// its state, its last error, the update it offers for confirmation, the
// deferred prompt and the four preferences. Lives on the main thread; every
// setter notifies only on a real change.
class UpdateControlling : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual UpdateCheckState state() const = 0;

    virtual std::optional<QString> lastError() const = 0;
    virtual void setLastError(const std::optional<QString>& error) = 0;
    // Something the user should know that is no failure of a check (a release
    // that did not start here and was put back); none by default.
    virtual std::optional<QString> notice() const { return std::nullopt; }

    virtual std::optional<AvailableUpdate> confirmationUpdate() const = 0;
    virtual void setConfirmationUpdate(const std::optional<AvailableUpdate>& update) = 0;

    virtual std::optional<QString> deferredPromptVersion() const = 0;
    virtual void setDeferredPromptVersion(const std::optional<QString>& version) = 0;

    // Preferences, saved by persist() with the deferred prompt version.
    virtual QString channel() const = 0;
    virtual void setChannel(const QString& channel) = 0;
    virtual bool autoCheck() const = 0;
    virtual void setAutoCheck(bool on) = 0;
    virtual bool backgroundDownload() const = 0;
    virtual void setBackgroundDownload(bool on) = 0;
    virtual bool autoNotify() const = 0;
    virtual void setAutoNotify(bool on) = 0;

    // False for a build without the release signing key: it never downloads a
    // release, since it could not tell a genuine one from a forged one.
    virtual bool canVerifyUpdates() const { return true; }
    // What the update rows say when it cannot.
    static QString cannotVerifyText();

    virtual void persist() = 0;
    virtual void checkForUpdates() = 0;
    // For a ready update, or an available one with a disk image, offers it for
    // confirmation; for one without a disk image records an error.
    virtual void requestUpdateConfirmation() = 0;
    // Installs the ready update or downloads the available one (then installs);
    // does nothing in any other state or for another version.
    virtual void installAndRestart(const std::optional<QString>& matchingVersion) = 0;

    // Later in the confirmation: the controller stops offering this version on
    // its own, and the offer is withdrawn.
    void deferPrompt(const AvailableUpdate& update);
    // Install in the confirmation. Returns whether the offer is done with: false
    // when the controller reported an error, which keeps the offer open.
    bool confirmInstall(const AvailableUpdate& update);

    // Called when an installed update is about to replace the running application.
    std::function<void()> terminateForUpdate;
    // Called after the controller offers an update for confirmation.
    std::function<void()> presentUpdateConfirmation;

signals:
    void stateChanged();
    void lastErrorChanged();
    void noticeChanged();
    void confirmationUpdateChanged();
    void preferencesChanged();
};
