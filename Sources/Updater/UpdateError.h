#pragma once

#include "Shared/VornError.h"

// A failed update run; the description is the text the user sees.
class UpdateError : public VornError {
public:
    enum class Kind { notWritable, downloadFailed, stageFailed, signatureInvalid, cleanupFailed, cancelled };

    static UpdateError notWritable(const QString& folder);
    static UpdateError downloadFailed(const QString& detail);
    static UpdateError stageFailed(const QString& detail);
    static UpdateError signatureInvalid(const QString& detail);
    static UpdateError cleanupFailed(const QString& detail);
    static UpdateError cancelled();

    Kind kind() const { return m_kind; }

private:
    UpdateError(Kind kind, const QString& description);
    Kind m_kind;
};
