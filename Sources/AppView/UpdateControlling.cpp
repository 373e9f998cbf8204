/*
 * Clears the confirmation update after a deferral, or after an install call that left no error;
 * any old error is dropped first.
 */
#include "AppView/UpdateControlling.h"

void UpdateControlling::deferPrompt(const AvailableUpdate& update)
{
    setDeferredPromptVersion(update.version);
    persist();
    setConfirmationUpdate(std::nullopt);
}

bool UpdateControlling::confirmInstall(const AvailableUpdate& update)
{
    setLastError(std::nullopt);
    installAndRestart(update.version);
    if (!lastError())
        setConfirmationUpdate(std::nullopt);
    return !confirmationUpdate();
}
