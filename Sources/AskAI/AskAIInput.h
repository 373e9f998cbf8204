#pragma once

#include "AskAI/AskAIPreset.h"

#include <QList>
#include <QString>

// A typed question: plain text, a known slash command with its body, or a
// well-formed command that no preset has.
struct AskAIInput {
    enum class Kind { plain, preset, unknownCommand };

    Kind kind = Kind::plain;
    QString text;        // plain: the trimmed question; preset: the body; unknownCommand: the command
    AskAIPreset preset;  // preset only

    bool operator==(const AskAIInput&) const = default;

    static AskAIInput plain(QString text) { return {Kind::plain, std::move(text), {}}; }
    static AskAIInput withPreset(AskAIPreset preset, QString body) { return {Kind::preset, std::move(body), std::move(preset)}; }
    static AskAIInput unknownCommand(QString command) { return {Kind::unknownCommand, std::move(command), {}}; }

    static AskAIInput parse(const QString& text, const QList<AskAIPreset>& presets);
    // The presets whose command begins with the partial command being typed,
    // sorted by command; none once the text holds white space.
    static QList<AskAIPreset> suggestions(const QString& text, const QList<AskAIPreset>& presets);

    // A letter or number of any script, "-" or "_" (one grapheme cluster).
    static bool isCommandCharacter(QStringView character);
};
