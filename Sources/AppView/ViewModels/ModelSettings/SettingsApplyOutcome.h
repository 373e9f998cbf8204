#pragma once

#include "Net/DTO/OptimalCandidatesDTO.h"
#include "Net/DTO/SettingsApplyResultDTO.h"

#include <optional>

// What the settings apply sheet shows: the optimal candidates, the result of
// an applied candidate or recipe, or the recipe input. No equality: every
// write of it refreshes the sheet.
struct SettingsApplyOutcome {
    enum class Kind { optimalCandidates, optimal, recipe, recipeInput };

    Kind kind = Kind::recipeInput;
    std::optional<OptimalCandidatesDTO> candidates;  // optimalCandidates
    std::optional<SettingsApplyResultDTO> result;    // optimal, recipe
};
