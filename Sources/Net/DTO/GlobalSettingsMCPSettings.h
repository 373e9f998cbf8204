/*
 * Holds the MCP section, which is just an optional configuration path.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsMCPSettings {
    std::optional<QString> configPath;

    VORN_RECORD(GlobalSettingsMCPSettings, configPath)
};
