/*
 * Holds the idle timeout in seconds, which may be absent.
 */
#pragma once

#include "Net/RecordCoder.h"


#include <optional>

struct GlobalSettingsIdleTimeoutSettings {
    std::optional<qint64> idleTimeoutSeconds;

    VORN_RECORD(GlobalSettingsIdleTimeoutSettings, idleTimeoutSeconds)
};
