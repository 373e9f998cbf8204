#include "Updater/UpdateError.h"

UpdateError::UpdateError(Kind kind, const QString& description)
    : VornError(description)
    , m_kind(kind)
{
}

UpdateError UpdateError::notWritable(const QString& folder)
{
    return UpdateError(Kind::notWritable,
                       QStringLiteral("Cannot write to %1. Move Vorn to a writable location and try again, "
                                      "or update it through the package manager that installed it.")
                           .arg(folder));
}

UpdateError UpdateError::downloadFailed(const QString& detail)
{
    return UpdateError(Kind::downloadFailed, QStringLiteral("Download failed: ") + detail);
}

UpdateError UpdateError::stageFailed(const QString& detail)
{
    return UpdateError(Kind::stageFailed, QStringLiteral("Could not stage the update: ") + detail);
}

UpdateError UpdateError::signatureInvalid(const QString& detail)
{
    return UpdateError(Kind::signatureInvalid,
                       QStringLiteral("The downloaded update failed signature verification and was discarded: ") +
                           detail);
}

UpdateError UpdateError::cleanupFailed(const QString& detail)
{
    return UpdateError(Kind::cleanupFailed, QStringLiteral("Could not clean up update files: ") + detail);
}

UpdateError UpdateError::cancelled()
{
    return UpdateError(Kind::cancelled, QStringLiteral("Update cancelled"));
}
