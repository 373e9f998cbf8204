#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

#include <QList>

class ModelSettingsScreenVM;

// The rows of the memory saving page for the model on screen.
namespace MemorySavingRows {

inline constexpr const char* ssdOffload = "ssdOffload";
inline constexpr const char* moeOffload = "moeOffload";
inline constexpr const char* moeResident = "moeResident";
inline constexpr const char* turboquant = "turboquant";

QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);
// The TurboQuant bits picker shows only for the TurboQuant scheme while the cache is quantised.
bool showsSchemePicker(const ModelSettingsScreenVM& vm);
bool showsBitsPicker(const ModelSettingsScreenVM& vm);

}
