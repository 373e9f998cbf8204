/*
 * Names the rows of the experimental page with string ids and declares the one function that
 * builds their states from the view model. The view model is only forward declared here, so a
 * source that calls its methods has to include its header as well.
 */
#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"

#include <QList>

class ModelSettingsScreenVM;

// The rows of the experimental page for the model on screen: the K2 and Qwen
// ANE prefill families, the split tuner, IndexCache, LoopCD and SpecPrefill.
namespace ExperimentalSectionRows {

// Ids are inline constexpr, so the sources that include this header share one definition of each.
// No two texts are equal, and they must stay distinct for a row to be found by its id.
inline constexpr const char* k2Ane = "k2Ane";
inline constexpr const char* k2Sequence = "k2Sequence";
inline constexpr const char* k2Dense = "k2Dense";
inline constexpr const char* k2Shared = "k2Shared";
inline constexpr const char* qwenAne = "qwenAne";
inline constexpr const char* tuner = "tuner";
inline constexpr const char* qwenSequence = "qwenSequence";
inline constexpr const char* tailPadding = "tailPadding";
inline constexpr const char* mlpFraction = "mlpFraction";
inline constexpr const char* mlpLayers = "mlpLayers";
inline constexpr const char* dualAne = "dualAne";
inline constexpr const char* cpuShare = "cpuShare";
inline constexpr const char* cpuFraction = "cpuFraction";
inline constexpr const char* cpuThreads = "cpuThreads";
inline constexpr const char* cpuDownFraction = "cpuDownFraction";
inline constexpr const char* cpuGdnFraction = "cpuGdnFraction";
inline constexpr const char* cpuScheduler = "cpuScheduler";
inline constexpr const char* gdn = "gdn";
inline constexpr const char* gdnFraction = "gdnFraction";
inline constexpr const char* gdnLayers = "gdnLayers";
inline constexpr const char* indexCache = "indexCache";
inline constexpr const char* loopcd = "loopcd";
inline constexpr const char* loopcdSkipThinking = "loopcdSkipThinking";
inline constexpr const char* specprefill = "specprefill";
inline constexpr const char* specprefillDraft = "specprefillDraft";
inline constexpr const char* specprefillKeep = "specprefillKeep";
inline constexpr const char* specprefillThreshold = "specprefillThreshold";

// The list is returned by value and does not follow later changes of the view model; call again
// after a change to get current rows.
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);

}
