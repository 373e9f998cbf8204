#pragma once

#include "AppView/ModelSettingsPage.h"

#include <QString>

#include <array>

inline constexpr std::array<ModelSettingsPage, 5> allModelSettingsPages{
    ModelSettingsPage::profiles, ModelSettingsPage::acceleration, ModelSettingsPage::memory,
    ModelSettingsPage::advanced, ModelSettingsPage::experimental};

// The page's localised title, which the main window shows as its detail title.
QString title(ModelSettingsPage page);
