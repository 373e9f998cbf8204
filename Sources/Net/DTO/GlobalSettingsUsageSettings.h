/*
 * Holds the usage section: whether usage history is on, if reported.
 */
#pragma once

#include "Net/RecordCoder.h"


#include <optional>

struct GlobalSettingsUsageSettings {
    std::optional<bool> usageHistory;

    VORN_RECORD(GlobalSettingsUsageSettings, usageHistory)
};
