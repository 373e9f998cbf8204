#pragma once

#include <QString>

#include <array>

// The sub-pages of one model's settings; no page is the model's top page.
enum class ModelSettingsPage { profiles, acceleration, memory, advanced, experimental };

inline constexpr std::array<ModelSettingsPage, 5> allModelSettingsPages{
    ModelSettingsPage::profiles, ModelSettingsPage::acceleration, ModelSettingsPage::memory,
    ModelSettingsPage::advanced, ModelSettingsPage::experimental};

// The page's localised title, which the main window shows as its detail title.
QString title(ModelSettingsPage page);
