/*
 * Builds the two failures of a check that did reach the feed, keeping the kind beside the text so
 * that callers need not parse the description.
 */
#include "Updater/ReleasesError.h"

ReleasesError::ReleasesError(Kind kind, const QString& description)
    : VornError(description)
    , m_kind(kind)
{
}

ReleasesError ReleasesError::httpStatus(int code)
{
    return ReleasesError(Kind::httpStatus, QStringLiteral("GitHub returned HTTP %1").arg(code));
}

ReleasesError ReleasesError::decode(const QString& detail)
{
    return ReleasesError(Kind::decode, QStringLiteral("Failed to parse releases payload: ") + detail);
}
