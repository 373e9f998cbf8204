#pragma once

#include "Net/CodingPath.h"
#include "Shared/VornError.h"

// A record that could not be coded. The text names the place in the document
// and what was wrong there, e.g. `models[2].settings.max_tokens: expected a
// whole number, found 3.5`.
class CodingError : public VornError {
public:
    const QString& path() const noexcept { return m_path; }
    const QString& reason() const noexcept { return m_reason; }

protected:
    CodingError(const CodingPath& path, QString reason);

private:
    QString m_path;
    QString m_reason;
};
