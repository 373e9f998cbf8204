#pragma once

#include "Shared/VornError.h"

// A failed feed check that reached the feed: a status other than 200, or a payload that is not the feed.
class ReleasesError : public VornError {
public:
    enum class Kind { httpStatus, decode };

    static ReleasesError httpStatus(int code);
    static ReleasesError decode(const QString& detail);

    Kind kind() const { return m_kind; }

private:
    ReleasesError(Kind kind, const QString& description);
    Kind m_kind;
};
