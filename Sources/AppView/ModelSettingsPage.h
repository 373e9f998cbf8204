#pragma once

// The sub-pages of a model's settings screen, in declaration order.
enum class ModelSettingsPage { profiles, acceleration, memory, advanced, experimental };
