#pragma once

#include "Net/RecordFields.h"

#include <QString>

#include <optional>

// Raw values of an enumeration declared with VORN_ENUM, outside the coder:
// for states kept as text in a record and for query items.

// The case whose raw value is exactly `raw` (letter case counts), or none.
template<class Enum>
std::optional<Enum> enumFromRawValue(const QString& raw)
{
    for (const auto& entry : vornEnumValues(Enum{})) {
        if (QString::fromUtf8(entry.raw.data(), qsizetype(entry.raw.size())) == raw)
            return entry.value;
    }
    return std::nullopt;
}

template<class Enum>
QString enumRawValue(Enum value)
{
    for (const auto& entry : vornEnumValues(Enum{})) {
        if (entry.value == value)
            return QString::fromUtf8(entry.raw.data(), qsizetype(entry.raw.size()));
    }
    return QString();
}
