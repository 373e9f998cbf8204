/*
 * Checks an edited preset against the rules for saving and supplies the text for the rule it
 * breaks. check() tests the rules in a fixed order and stops at the first failure, so a preset
 * with neither command nor model reports the empty command first.
 */
#include "AskAI/AskAIPresetValidation.h"

#include "AskAI/AskAIInput.h"
#include "Shared/UnicodeText.h"
#include "Shared/Localized.h"

#include <algorithm>

namespace AskAIPresetValidations {

namespace {

// Needs a command that is not empty, because front() on an empty list is undefined; check() rules
// that out before calling. "-fix" fails on its first character, and "Fix" fails because its
// lowercase form differs.
bool isWellFormed(const QString& command)
{
    const QList<QStringView> characters = UnicodeText::graphemes(command);
    return UnicodeText::isLetterOrNumber(characters.front()) &&
           std::all_of(characters.begin(), characters.end(), &AskAIInput::isCommandCharacter) &&
           command == command.toLower();
}

}

std::optional<AskAIPresetValidation> check(const AskAIPreset& preset, const QList<AskAIPreset>& presets)
{
    if (preset.command.isEmpty())
        return AskAIPresetValidation::emptyCommand;
    if (!isWellFormed(preset.command))
        return AskAIPresetValidation::invalidCommand;
    // Presets are told apart by id, so a preset found in its own list does not clash with itself.
    // The comparison is exact; preset.command is known to be lowercase by now.
    const bool taken = std::any_of(presets.begin(), presets.end(), [&](const AskAIPreset& other) {
        return other.id != preset.id && other.command == preset.command;
    });
    if (taken)
        return AskAIPresetValidation::duplicateCommand;
    if (preset.model.isEmpty())
        return AskAIPresetValidation::missingModel;
    return std::nullopt;
}

QString message(AskAIPresetValidation validation)
{
    // There is no default case, so compilers can warn when a new enumerator has no text; the empty
    // return below covers values outside the enumeration.
    switch (validation) {
    case AskAIPresetValidation::emptyCommand:
        return localized("askai.preset.error.empty_command", "Enter a command name.",
                         "Validation error when a preset has no command name");
    case AskAIPresetValidation::invalidCommand:
        return localized("askai.preset.error.invalid_command",
                         "Use letters, digits, - and _ only, in lowercase and without spaces.",
                         "Validation error for a preset command with invalid characters");
    case AskAIPresetValidation::duplicateCommand:
        return localized("askai.preset.error.duplicate_command", "Another preset already uses this command.",
                         "Validation error when two presets share a command");
    case AskAIPresetValidation::missingModel:
        return localized("askai.preset.error.missing_model", "Choose a model.",
                         "Validation error when a preset has no model");
    }
    return {};
}

}
