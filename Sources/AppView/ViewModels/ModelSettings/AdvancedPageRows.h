#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

class ModelSettingsScreenVM;

// The rows of a model's advanced page, by group, and which of them the model
// on screen gets; the switches' locks and the lines that explain them.
namespace AdvancedPageRows {

// The main group.
inline constexpr const char* externalEngine = "externalEngine";
inline constexpr const char* trustRemoteCode = "trustRemoteCode";
inline constexpr const char* activationFp16 = "activationFp16";
inline constexpr const char* thinkingBudget = "thinkingBudget";
inline constexpr const char* gpuPowerLimit = "gpuPowerLimit";
inline constexpr const char* toolResultLimit = "toolResultLimit";
inline constexpr const char* guidedGrammar = "guidedGrammar";
inline constexpr const char* grammarEditor = "grammarEditor";
inline constexpr const char* reasoningParser = "reasoningParser";
// The LoRA and audio groups.
inline constexpr const char* loraAdapter = "loraAdapter";
inline constexpr const char* audioInput = "audioInput";
inline constexpr const char* maxAudioLength = "maxAudioLength";

QList<SettingsRowState> mainRows(const ModelSettingsScreenVM& vm);
bool showsChatTemplate(const ModelSettingsScreenVM& vm);
bool showsLoRA(const ModelSettingsScreenVM& vm);
QList<SettingsRowState> loraRows(const ModelSettingsScreenVM& vm);
bool showsAudio(const ModelSettingsScreenVM& vm);
QList<SettingsRowState> audioRows(const ModelSettingsScreenVM& vm);

// The Guided Grammar switch as a working-profile edit: switching it off also
// empties the grammar, so switching it on again starts from an empty editor.
void setGuidedGrammarEnabled(ModelSettingsScreenVM& vm, bool on);

}
