/*
 * Builds the updater's errors. Each factory fixes the kind, joins its text with the detail it is
 * given, if it takes one, and passes both to the private constructor, which keeps the kind and
 * hands the text to VornError. The factories return the error; throwing it is left to the caller.
 */
#include "Updater/InstallerError.h"

#include <cstring>

InstallerError::InstallerError(Kind kind, const QString& description)
    : VornError(description)
    , m_kind(kind)
{
}

InstallerError InstallerError::invalidParentPID(const QString& argument)
{
    return InstallerError(Kind::invalidParentPID, QStringLiteral("Invalid updater parent PID: ") + argument);
}

InstallerError InstallerError::invalidBundlePaths(const QString& reason)
{
    return InstallerError(Kind::invalidBundlePaths, QStringLiteral("Invalid updater bundle paths: ") + reason);
}

InstallerError InstallerError::parentExitTimedOut(qint32 pid)
{
    return InstallerError(Kind::parentExitTimedOut,
                          QStringLiteral("Timed out waiting for Vorn process %1 to exit").arg(pid));
}

InstallerError InstallerError::atomicSwapFailed(int errorNumber)
{
    // errno itself is not read here, so the caller must have saved the number before another call
    // could change it. The system's message is in the locale's 8-bit encoding, hence
    // fromLocal8Bit.
    return InstallerError(Kind::atomicSwapFailed, QStringLiteral("Atomic app swap failed with errno %1: %2")
                                                      .arg(errorNumber)
                                                      .arg(QString::fromLocal8Bit(std::strerror(errorNumber))));
}

InstallerError InstallerError::launchAgentFailed(const QString& output)
{
    return InstallerError(Kind::launchAgentFailed, QStringLiteral("Could not start the updater launch agent: ") + output);
}

InstallerError InstallerError::relaunchFailed(const QString& output)
{
    return InstallerError(Kind::relaunchFailed, QStringLiteral("Could not relaunch Vorn: ") + output);
}

InstallerError InstallerError::invalidWorkerArguments()
{
    return InstallerError(Kind::invalidWorkerArguments, QStringLiteral("Invalid updater worker arguments"));
}
