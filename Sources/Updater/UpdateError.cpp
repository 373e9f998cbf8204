/*
 * Makes the errors of an update run through one factory per kind, since the constructor is
 * private. The user's text goes to VornError as the description, while kind() and detail() keep
 * the parts that code can use without parsing that text.
 */
#include "Updater/UpdateError.h"

#include "Shared/Localized.h"
#include "Shared/Log.h"

UpdateError::UpdateError(Kind kind, const QString& description, const QString& detail)
    : VornError(description)
    , m_kind(kind)
    , m_detail(detail)
{
}

UpdateError UpdateError::notWritable(const QString& folder)
{
    // The folder appears only in the description; detail() stays empty.
    return UpdateError(Kind::notWritable,
                       QStringLiteral("Cannot write to %1. Move Vorn to a writable location and try again, "
                                      "or update it through the package manager that installed it.")
                           .arg(folder));
}

UpdateError UpdateError::downloadFailed(const QString& detail)
{
    // With the detail "timed out", the description reads "Download failed: timed out" and detail()
    // returns "timed out".
    return UpdateError(Kind::downloadFailed, QStringLiteral("Download failed: ") + detail, detail);
}

UpdateError UpdateError::stageFailed(const QString& detail)
{
    return UpdateError(Kind::stageFailed, QStringLiteral("Could not stage the update: ") + detail, detail);
}

UpdateError UpdateError::signatureInvalid(const QString& detail)
{
    // Building this error already logs it, even if it is never thrown.
    qCWarning(lcUpdater).noquote() << "Vorn updater: signature verification failed:" << detail;
    // The detail is appended after the lookup, so a translation must keep the trailing space.
    return UpdateError(Kind::signatureInvalid,
                       localized("update.error.signature_invalid",
                                 "The downloaded update failed signature verification and was discarded: ",
                                 "Shown when a downloaded update fails its signature or manifest check; what the "
                                 "check found follows") +
                           detail,
                       detail);
}

UpdateError UpdateError::cleanupFailed(const QString& detail)
{
    return UpdateError(Kind::cleanupFailed, QStringLiteral("Could not clean up update files: ") + detail, detail);
}

UpdateError UpdateError::cancelled()
{
    return UpdateError(Kind::cancelled, QStringLiteral("Update cancelled"));
}
