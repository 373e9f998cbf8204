#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

#include <QList>

class ModelSettingsScreenVM;

// Which rows of the acceleration section a model gets, which of them are
// blocked by another feature or by the model itself, and what they say.
namespace AccelerationSectionRows {

inline constexpr const char* mtp = "mtp";
inline constexpr const char* mtpDepth = "mtpDepth";
inline constexpr const char* pellixImport = "pellixImport";
inline constexpr const char* dflash = "dflash";
inline constexpr const char* dflashDraft = "dflashDraft";
inline constexpr const char* dflashDraftQuant = "dflashDraftQuant";
inline constexpr const char* dflashWeightBits = "dflashWeightBits";
inline constexpr const char* dflashGroupSize = "dflashGroupSize";
inline constexpr const char* dflashVerifyMode = "dflashVerifyMode";
inline constexpr const char* dflashWindowSize = "dflashWindowSize";
inline constexpr const char* dflashBlockSize = "dflashBlockSize";
inline constexpr const char* vlmMtp = "vlmMtp";
inline constexpr const char* vlmMtpDraft = "vlmMtpDraft";
inline constexpr const char* vlmMtpBlockSize = "vlmMtpBlockSize";
inline constexpr const char* cedPrefill = "cedPrefill";
inline constexpr const char* qwen4WideDecode = "qwen4WideDecode";
inline constexpr const char* a8Prefill = "a8Prefill";
inline constexpr const char* a8MinTokens = "a8MinTokens";

// Every row in display order, hidden ones included (shown false).
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);

// The model's configuration type, lowercased, with "-" read as "_"; empty without one.
QString configType(const ModelSettingsScreenVM& vm);
// Whether any of the family rows (CED, Qwen4 decode, INT8 prefill) follow the VLM MTP rows.
bool hasFamilyRows(const ModelSettingsScreenVM& vm);

}
