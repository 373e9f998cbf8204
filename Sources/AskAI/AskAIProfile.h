#pragma once

#include "AskAI/AskAIPrefs.h"
#include "AskAI/AskAIPreset.h"
#include "AskAI/AskAIToolPrefs.h"

#include <QString>

// The settings one Ask conversation runs with, from a preset or from the
// defaults of the preferences. Never stored.
struct AskAIProfile {
    QString model;
    QString systemPrompt;
    bool allowThinking = false;
    bool autoCopy = false;
    AskAIToolPrefs tools;

    bool operator==(const AskAIProfile&) const = default;

    static AskAIProfile fromPreset(const AskAIPreset& preset)
    {
        return {preset.model, preset.systemPrompt, preset.allowThinking, preset.autoCopy, preset.tools};
    }

    static AskAIProfile fromDefaults(const AskAIPrefs& prefs)
    {
        return {prefs.defaultModel, prefs.defaultSystemPrompt, prefs.defaultAllowThinking, prefs.defaultAutoCopy,
                prefs.defaultTools};
    }
};
