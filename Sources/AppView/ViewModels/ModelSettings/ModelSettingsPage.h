/*
 * Lists the settings pages in one fixed order for code that walks through them.
 */
#pragma once

#include "AppView/ModelSettingsPage.h"

#include <array>

/* The length is written out: a sixth entry would not compile until it is raised, and a removed one
   would leave a value-initialised page at the end. */
inline constexpr std::array<ModelSettingsPage, 5> allModelSettingsPages{
    ModelSettingsPage::profiles, ModelSettingsPage::acceleration, ModelSettingsPage::memory,
    ModelSettingsPage::advanced, ModelSettingsPage::experimental};
