#pragma once

#include "AskAI/AskAIToolPrefs.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A slash-command preset: typing "/" and `command` at the start of a question
// asks it with this model, prompt and switches.
struct AskAIPreset {
    QUuid id = QUuid::createUuid();
    QString command;
    QString model;
    QString systemPrompt;
    bool allowThinking = false;
    bool autoCopy = false;
    AskAIToolPrefs tools;

    bool operator==(const AskAIPreset&) const = default;

    // The first non-blank line of the prompt, at most 120 characters, for
    // preset rows and command suggestions.
    QString promptPreview() const;

    // A preset object read member by member; anything but an object is no preset.
    static std::optional<AskAIPreset> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
