#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

class ModelSettingsScreenVM;

// The rows of a model's basic settings (alias, type, context window of
// embedding and reranker models, idle time-out, pin, favourite, thinking)
// and which of them the model on screen gets.
namespace BasicSectionRows {

inline constexpr const char* alias = "alias";
inline constexpr const char* modelType = "modelType";
inline constexpr const char* contextWindow = "contextWindow";
inline constexpr const char* ttl = "ttl";
inline constexpr const char* pin = "pin";
inline constexpr const char* favorite = "favorite";
inline constexpr const char* thinking = "thinking";

// A text-generation model that is not a diffusion model.
bool showsThinking(const ModelSettingsScreenVM& vm);
// The model's weights are GGUF, which only an external engine serves (compared exactly).
bool isGguf(const ModelSettingsScreenVM& vm);
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);

}
