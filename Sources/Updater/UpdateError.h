#pragma once

#include "Shared/VornError.h"

// A failed update run; the description is the text the user sees.
class UpdateError : public VornError {
public:
    enum class Kind { downloadFailed, cancelled };

    static UpdateError downloadFailed(const QString& detail);
    static UpdateError cancelled();

    Kind kind() const { return m_kind; }

private:
    UpdateError(Kind kind, const QString& description);
    Kind m_kind;
};
