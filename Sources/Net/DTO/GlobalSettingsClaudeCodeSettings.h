/*
 * Holds the Claude Code section of the global settings: a mode, one model name per model family
 * and a desktop switch.
 */
#pragma once

#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

struct GlobalSettingsClaudeCodeSettings {
    std::optional<QString> mode;
    std::optional<QString> opusModel;
    std::optional<QString> sonnetModel;
    std::optional<QString> haikuModel;
    std::optional<bool> desktopEnabled;

    VORN_RECORD(GlobalSettingsClaudeCodeSettings, mode, opusModel, sonnetModel, haikuModel, desktopEnabled)
};
