#pragma once

#include "Net/RecordCoder.h"

#include <optional>

// Whether two optional records hold the same values, compared in their wire
// form (records carry no operator== of their own), so a poll that brings an
// unchanged reply causes no redraw.
template<class Record>
bool sameRecord(const std::optional<Record>& a, const std::optional<Record>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || RecordCoder::encode(*a) == RecordCoder::encode(*b);
}
