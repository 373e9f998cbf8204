#pragma once

#include "Net/RecordFields.h"

#include <array>

// Where a settings profile lives: shipped with the system, a user's global
// template, or one model's own profile. Never sent on the wire.
enum class ProfileScope { preset, global, model };

VORN_ENUM(ProfileScope, {ProfileScope::preset, "preset"}, {ProfileScope::global, "global"},
          {ProfileScope::model, "model"})

inline constexpr std::array<ProfileScope, 3> allProfileScopes{ProfileScope::preset, ProfileScope::global,
                                                              ProfileScope::model};
