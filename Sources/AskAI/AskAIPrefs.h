#pragma once

#include "AskAI/AskAIPanelPosition.h"
#include "AskAI/AskAIPreset.h"
#include "AskAI/AskAIServerMode.h"
#include "AskAI/AskAIToolPrefs.h"
#include "AskAI/HotKeyCombo.h"
#include "AskAI/TalkPrefs.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct AppConfig;
struct AskAIEndpoint;

// Everything Ask AI and Talk AI remember, kept as one JSON file (ask-ai.json).
struct AskAIPrefs {
    bool enabled = false;
    HotKeyCombo hotKey = HotKeyCombo::askDefault();
    QString defaultModel;
    QString defaultSystemPrompt = defaultAskPrompt();
    bool defaultAllowThinking = false;
    bool defaultAutoCopy = false;
    AskAIToolPrefs defaultTools;
    double newConversationAfter = 300;  // seconds; 0 starts a new conversation every time
    QList<AskAIPreset> presets;
    std::optional<AskAIPanelPosition> panelPosition;
    double panelWidth = 680;
    bool gpuPowerLimitEnabled = false;
    qint64 gpuPowerLimitWatts = 10;
    TalkPrefs talk;
    bool promptDefaultsApplied = true;
    bool sendOnEnter = false;
    AskAIServerMode serverMode = AskAIServerMode::thisMac;
    QString remoteAddress;

    bool operator==(const AskAIPrefs&) const = default;

    static QString defaultAskPrompt();

    // Reads a document leniently, member by member, and applies the one prompt
    // migration. Nothing when the document is not a JSON object.
    static std::optional<AskAIPrefs> fromJson(const QByteArray& document);
    // Every member, pretty-printed with sorted keys. Throws VornError for a
    // value JSON cannot hold (a number that is not finite).
    QByteArray toJson() const;

    // The server the preferences select (see AskAIEndpoint).
    std::optional<AskAIEndpoint> endpoint(const AppConfig& local, const std::optional<QString>& remoteKey) const;
};
