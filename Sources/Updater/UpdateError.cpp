#include "Updater/UpdateError.h"

UpdateError::UpdateError(Kind kind, const QString& description)
    : VornError(description)
    , m_kind(kind)
{
}

UpdateError UpdateError::downloadFailed(const QString& detail)
{
    return UpdateError(Kind::downloadFailed, QStringLiteral("Download failed: ") + detail);
}

UpdateError UpdateError::cancelled()
{
    return UpdateError(Kind::cancelled, QStringLiteral("Update cancelled"));
}
