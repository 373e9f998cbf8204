/*
 * Holds the memory guard section: a switch, a tier kept as text and a custom ceiling that may be
 * fractional gigabytes.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsMemorySettings {
    std::optional<bool> prefillMemoryGuard;
    std::optional<QString> memoryGuardTier;
    std::optional<double> memoryGuardCustomCeilingGb;

    VORN_RECORD(GlobalSettingsMemorySettings, prefillMemoryGuard, memoryGuardTier, memoryGuardCustomCeilingGb)
};
