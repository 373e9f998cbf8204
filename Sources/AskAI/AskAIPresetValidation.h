#pragma once

#include "AskAI/AskAIPreset.h"

#include <QList>
#include <QString>

#include <optional>

// Why an edited preset cannot be saved.
enum class AskAIPresetValidation { emptyCommand, invalidCommand, duplicateCommand, missingModel };

namespace AskAIPresetValidations {

// The first rule the preset breaks, or nothing when it may be saved. `presets`
// may hold the edited preset itself (matched by id).
std::optional<AskAIPresetValidation> check(const AskAIPreset& preset, const QList<AskAIPreset>& presets);

// The text shown beside the command field.
QString message(AskAIPresetValidation validation);

}
