#pragma once

#include "AskAI/AskAIToolPrefs.h"
#include "AskAI/HotKeyCombo.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

struct PromptContext;

// The voice assistant's preferences, kept inside the Ask AI preferences.
struct TalkPrefs {
    bool enabled = false;
    HotKeyCombo hotKey = HotKeyCombo::talkDefault();
    QString model;
    QString systemPrompt = defaultSystemPrompt();
    QMap<QString, QString> modelPrompts;  // per model: replaces that model's default instructions
    QString voice;                        // empty: the model's default voice
    double speechSpeed = 1.0;             // within 0.5 ... 2.0 after reading
    bool gpuPowerLimitEnabled = false;
    qint64 gpuPowerLimitWatts = 10;
    AskAIToolPrefs tools;

    bool operator==(const TalkPrefs&) const = default;

    // The speeds the settings offer.
    static QList<double> speechSpeeds() { return {0.8, 0.9, 1.0, 1.1, 1.25, 1.5}; }
    static QString defaultSystemPrompt();

    // The instructions of a voice session: the model's part (its entry in
    // `modelPrompts`, else `modelDefault`) and `systemPrompt`, each expanded and
    // trimmed, the non-empty ones joined by a blank line.
    QString instructions(const QString& modelDefault, const PromptContext& context) const;

    static TalkPrefs fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
