/*
 * Builds the Later and Install answers to an update offer out of the controller's virtual methods,
 * which do the actual work.
 */
#include "Updater/UpdateControlling.h"

#include "Shared/Localized.h"

void UpdateControlling::deferPrompt(const AvailableUpdate& update)
{
    setDeferredPromptVersion(update.version);
    persist();
    setConfirmationUpdate(std::nullopt);
}

bool UpdateControlling::confirmInstall(const AvailableUpdate& update)
{
    // Cleared first, so an error seen after the install call stems from this attempt.
    setLastError(std::nullopt);
    installAndRestart(update.version);
    if (!lastError())
        setConfirmationUpdate(std::nullopt);
    return !confirmationUpdate();
}

QString UpdateControlling::cannotVerifyText()
{
    return localized("update.error.no_signing_key", "This build cannot verify updates",
                     "Shown for a build without the release signing key, which downloads no update");
}
