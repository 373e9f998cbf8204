/*
 * Pairs a kind that code can branch on with a description for people, which the base class holds.
 */
#pragma once

#include "Shared/VornError.h"

// A failure of the updater worker or of handing the swap to it.
class InstallerError : public VornError {
public:
    enum class Kind {
        invalidParentPID,
        invalidBundlePaths,
        parentExitTimedOut,
        atomicSwapFailed,
        launchAgentFailed,
        relaunchFailed,
        invalidWorkerArguments
    };

    static InstallerError invalidParentPID(const QString& argument);
    static InstallerError invalidBundlePaths(const QString& reason);
    static InstallerError parentExitTimedOut(qint32 pid);
    static InstallerError atomicSwapFailed(int errorNumber);
    static InstallerError launchAgentFailed(const QString& output);
    static InstallerError relaunchFailed(const QString& output);
    static InstallerError invalidWorkerArguments();

    Kind kind() const { return m_kind; }

private:
    // Private, so that a new error comes from one of the factories above, which keep kind and text
    // matched; a new Kind needs a factory of its own.
    InstallerError(Kind kind, const QString& description);
    Kind m_kind;
};
