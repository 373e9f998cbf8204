#pragma once

#include "Shared/VornError.h"

// A failed update run; the description is the text the user sees.
class UpdateError : public VornError {
public:
    enum class Kind { notWritable, downloadFailed, stageFailed, signatureInvalid, cleanupFailed, cancelled };

    static UpdateError notWritable(const QString& folder);
    static UpdateError downloadFailed(const QString& detail);
    static UpdateError stageFailed(const QString& detail);
    // The user reads only that the update is not signed by the release key;
    // what the check found (gpgv's words, the file that differs) goes to the log.
    static UpdateError signatureInvalid(const QString& detail);
    static UpdateError cleanupFailed(const QString& detail);
    static UpdateError cancelled();

    Kind kind() const { return m_kind; }
    // What went wrong in the words of the step that failed.
    QString detail() const { return m_detail; }

private:
    UpdateError(Kind kind, const QString& description, const QString& detail = {});
    Kind m_kind;
    QString m_detail;
};
