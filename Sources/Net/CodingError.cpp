/*
 * Joins the place and the reason into one message, leaving out the colon when the path is the
 * root.
 */
#include "Net/CodingError.h"

namespace {

QString describe(const QString& path, const QString& reason)
{
    return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason;
}

} // namespace

CodingError::CodingError(const CodingPath& path, QString reason)
    : VornError(describe(path.toString(), reason))
    , m_path(path.toString())
    , m_reason(std::move(reason))
{
}
