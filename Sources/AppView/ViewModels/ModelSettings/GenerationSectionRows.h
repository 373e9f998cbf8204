#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

class ModelSettingsScreenVM;

// The rows of a model's generation defaults and which of them the model on
// screen gets: a diffusion model keeps only the context window, the token
// limit and the temperature; VLM MTP locks the two penalties.
namespace GenerationSectionRows {

inline constexpr const char* contextWindow = "contextWindow";
inline constexpr const char* maxTokens = "maxTokens";
inline constexpr const char* temperature = "temperature";
inline constexpr const char* topP = "topP";
inline constexpr const char* topK = "topK";
inline constexpr const char* minP = "minP";
inline constexpr const char* repetitionPenalty = "repetitionPenalty";
inline constexpr const char* presencePenalty = "presencePenalty";
inline constexpr const char* forceSampling = "forceSampling";

// The section is shown at all (language-like models only).
bool shown(const ModelSettingsScreenVM& vm);
// "Disable VLM MTP to edit this setting."
QString vlmMtpLockText();
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);

}
