/*
 * Keeps the fields of the settings screen in two macro tables, so code that needs something for
 * each field is generated and not written by hand. The enum below takes the names, and the view
 * model's source expands the same tables into the cases that read and write a field by enumerator.
 * A new row therefore reaches all of these at once. Values pass through one variant; a field whose
 * type is not among its alternatives still notifies under its name but cannot be carried. A type
 * or initial value with a comma outside parentheses would be split into two macro arguments.
 */
#pragma once

#include "AppView/Utils/ChatTemplateKwargEntry.h"
#include "AppView/ViewModels/ModelSettings/SettingsApplyOutcome.h"
#include "Net/DTO/ANETuningStatusResponse.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/GlobalSettingsSamplingDTO.h"
#include "Net/DTO/LoRAAdapterDTO.h"
#include "Net/DTO/ModelDTO.h"
#include "Net/DTO/PrefillHelperDevice.h"
#include "Net/DTO/PrefillHelperStatusDTO.h"
#include "Net/DTO/ProfileDTO.h"
#include "Net/DTO/ProfileScope.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The observed fields of one model's settings screen, as one table:
// X(type, name, setter, initial value, when a write notifies). `changes`
// notifies only when the value differs; `always` on every write (types whose
// values a screen must see again even when equal). Numbers the user types are
// kept as the texts typed.
#define VORN_MODEL_SETTINGS_PUBLIC_FIELDS(X) \
    X(std::optional<ModelDTO>, model, setModel, std::nullopt, changes) \
    X(QList<ModelDTO>, allModels, setAllModels, {}, changes) \
    X(QString, modelID, setModelID, {}, changes) \
    X(std::optional<QString>, lastError, setLastError, std::nullopt, changes) \
    X(bool, isImportingPellixSidecar, setIsImportingPellixSidecar, false, changes) \
    X(QString, alias, setAlias, {}, changes) \
    X(QString, modelTypeOverride, setModelTypeOverride, {}, changes) \
    X(QString, contextLength, setContextLength, {}, changes) \
    X(QString, maxTokens, setMaxTokens, {}, changes) \
    X(QString, temperature, setTemperature, {}, changes) \
    X(QString, topP, setTopP, {}, changes) \
    X(QString, topK, setTopK, {}, changes) \
    X(QString, minP, setMinP, {}, changes) \
    X(QString, repetitionPenalty, setRepetitionPenalty, {}, changes) \
    X(QString, presencePenalty, setPresencePenalty, {}, changes) \
    X(QString, ttlSeconds, setTtlSeconds, {}, changes) \
    X(bool, enableThinking, setEnableThinking, true, changes) \
    X(bool, qwen4PleSsdOffload, setQwen4PleSsdOffload, false, changes) \
    X(bool, qwen4PleSsdOffloadSupported, setQwen4PleSsdOffloadSupported, false, changes) \
    X(bool, qwen4PleSsdOffloadForced, setQwen4PleSsdOffloadForced, false, changes) \
    X(bool, deepseekV41EngramSsdOffload, setDeepseekV41EngramSsdOffload, false, changes) \
    X(bool, deepseekV41EngramSsdOffloadSupported, setDeepseekV41EngramSsdOffloadSupported, false, changes) \
    X(bool, deepseekV41EngramSsdOffloadForced, setDeepseekV41EngramSsdOffloadForced, false, changes) \
    X(bool, deepseekV41CedPrefillEnabled, setDeepseekV41CedPrefillEnabled, false, changes) \
    X(bool, prefillHelperSupported, setPrefillHelperSupported, false, changes) \
    X(QString, prefillHelperNodeID, setPrefillHelperNodeID, {}, changes) \
    X(std::optional<qint64>, prefillHelperLayers, setPrefillHelperLayers, std::nullopt, changes) \
    X(QList<PrefillHelperDevice>, prefillHelperCandidates, setPrefillHelperCandidates, {}, changes) \
    X(bool, prefillHelperCandidatesLoading, setPrefillHelperCandidatesLoading, false, changes) \
    X(bool, prefillHelperAvailable, setPrefillHelperAvailable, true, changes) \
    X(std::optional<PrefillHelperStatusDTO>, prefillHelperStatus, setPrefillHelperStatus, std::nullopt, changes) \
    X(bool, prefillHelperBusy, setPrefillHelperBusy, false, changes) \
    X(bool, qwen4GdnDecodeWideProj, setQwen4GdnDecodeWideProj, false, changes) \
    X(bool, activationFp16Enabled, setActivationFp16Enabled, false, changes) \
    X(bool, thinkingBudgetEnabled, setThinkingBudgetEnabled, false, changes) \
    X(QString, thinkingBudgetTokens, setThinkingBudgetTokens, QStringLiteral("8192"), changes) \
    X(bool, limitToolResults, setLimitToolResults, false, changes) \
    X(QString, toolResultLimitTokens, setToolResultLimitTokens, QStringLiteral("4096"), changes) \
    X(bool, limitGpuPower, setLimitGpuPower, false, changes) \
    X(QString, gpuPowerLimitWatts, setGpuPowerLimitWatts, QStringLiteral("10"), changes) \
    X(bool, forceSampling, setForceSampling, false, changes) \
    X(bool, isPinned, setIsPinned, false, changes) \
    X(bool, isFavorite, setIsFavorite, false, changes) \
    X(bool, trustRemoteCode, setTrustRemoteCode, false, changes) \
    X(QString, externalEngine, setExternalEngine, {}, changes) \
    X(bool, embeddingAudioEnabled, setEmbeddingAudioEnabled, false, changes) \
    X(QString, embeddingAudioMaxSeconds, setEmbeddingAudioMaxSeconds, {}, changes) \
    X(QString, reasoningParser, setReasoningParser, {}, changes) \
    X(bool, guidedGrammarEnabled, setGuidedGrammarEnabled, false, changes) \
    X(QString, guidedGrammar, setGuidedGrammar, {}, changes) \
    X(bool, moeExpertOffloadEnabled, setMoeExpertOffloadEnabled, false, changes) \
    X(QString, moeExpertOffloadResidentPercent, setMoeExpertOffloadResidentPercent, QStringLiteral("25"), changes) \
    X(bool, loopcdEnabled, setLoopcdEnabled, false, changes) \
    X(bool, loopcdSkipThinking, setLoopcdSkipThinking, false, changes) \
    X(QList<ChatTemplateKwargEntry>, chatTemplateEntries, setChatTemplateEntries, {}, changes) \
    X(bool, turboquantKvEnabled, setTurboquantKvEnabled, false, changes) \
    X(QString, turboquantKvScheme, setTurboquantKvScheme, QStringLiteral("turboquant"), changes) \
    X(QString, turboquantKvBits, setTurboquantKvBits, QStringLiteral("4"), changes) \
    X(bool, a8PrefillEnabled, setA8PrefillEnabled, false, changes) \
    X(QString, a8PrefillMinTokens, setA8PrefillMinTokens, QStringLiteral("128"), changes) \
    X(QString, qwen35AnePrefillSharedFraction, setQwen35AnePrefillSharedFraction, QStringLiteral("1"), changes) \
    X(bool, qwen35AnePrefillEnabled, setQwen35AnePrefillEnabled, false, changes) \
    X(QString, qwen35AnePrefillSequenceLength, setQwen35AnePrefillSequenceLength, QStringLiteral("2048"), changes) \
    X(QString, qwen35AnePrefillTailPaddingMinTokens, setQwen35AnePrefillTailPaddingMinTokens, QStringLiteral("0"), changes) \
    X(QString, qwen35AnePrefillFraction, setQwen35AnePrefillFraction, QStringLiteral("0.53"), changes) \
    X(QString, qwen35AnePrefillMaxLayers, setQwen35AnePrefillMaxLayers, QStringLiteral("64"), changes) \
    X(bool, qwen35AnePrefillDualAne, setQwen35AnePrefillDualAne, true, changes) \
    X(bool, qwen35AnePrefillGdn, setQwen35AnePrefillGdn, true, changes) \
    X(QString, qwen35AnePrefillGdnFraction, setQwen35AnePrefillGdnFraction, QStringLiteral("0.5"), changes) \
    X(QString, qwen35AnePrefillGdnMaxLayers, setQwen35AnePrefillGdnMaxLayers, QStringLiteral("48"), changes) \
    X(bool, qwen35AnePrefillCpuEnabled, setQwen35AnePrefillCpuEnabled, false, changes) \
    X(QString, qwen35AnePrefillCpuFraction, setQwen35AnePrefillCpuFraction, QStringLiteral("0.135"), changes) \
    X(QString, qwen35AnePrefillCpuDownFraction, setQwen35AnePrefillCpuDownFraction, QStringLiteral("0"), changes) \
    X(QString, qwen35AnePrefillCpuGdnFraction, setQwen35AnePrefillCpuGdnFraction, QStringLiteral("0"), changes) \
    X(QString, qwen35AnePrefillCpuThreads, setQwen35AnePrefillCpuThreads, QStringLiteral("8"), changes) \
    X(bool, qwen35AnePrefillCpuSharedResource, setQwen35AnePrefillCpuSharedResource, true, changes) \
    X(bool, qwen35AnePrefillFusedDown, setQwen35AnePrefillFusedDown, false, changes) \
    X(std::optional<QString>, aneTuningID, setAneTuningID, std::nullopt, changes) \
    X(bool, aneTuningIsRunning, setAneTuningIsRunning, false, changes) \
    X(std::optional<ANETuningStatusResponse>, aneTuningStatus, setAneTuningStatus, std::nullopt, always) \
    X(bool, aneTuningAllowCPU, setAneTuningAllowCPU, true, changes) \
    X(bool, aneTuningAllowCPUGate, setAneTuningAllowCPUGate, true, changes) \
    X(bool, aneTuningAllowCPUDown, setAneTuningAllowCPUDown, true, changes) \
    X(bool, aneTuningAllowANEGDN, setAneTuningAllowANEGDN, true, changes) \
    X(bool, aneTuningAllowCPUGDN, setAneTuningAllowCPUGDN, true, changes) \
    X(bool, aneTuningAllowCPUSharedResource, setAneTuningAllowCPUSharedResource, true, changes) \
    X(bool, isApplyingSettings, setIsApplyingSettings, false, changes) \
    X(bool, isLoadingGenerationDefaults, setIsLoadingGenerationDefaults, false, changes) \
    X(bool, pendingReset, setPendingReset, false, changes) \
    X(std::optional<SettingsApplyOutcome>, applyOutcome, setApplyOutcome, std::nullopt, always) \
    X(std::optional<QString>, applyError, setApplyError, std::nullopt, changes) \
    X(bool, indexCacheEnabled, setIndexCacheEnabled, false, changes) \
    X(QString, indexCacheFreq, setIndexCacheFreq, QStringLiteral("4"), changes) \
    X(bool, specprefillEnabled, setSpecprefillEnabled, false, changes) \
    X(QString, specprefillDraftModel, setSpecprefillDraftModel, {}, changes) \
    X(QString, specprefillKeepPct, setSpecprefillKeepPct, QStringLiteral("0.2"), changes) \
    X(QString, specprefillThreshold, setSpecprefillThreshold, QStringLiteral("8192"), changes) \
    X(bool, dflashEnabled, setDflashEnabled, false, changes) \
    X(QString, dflashDraftModel, setDflashDraftModel, {}, changes) \
    X(bool, dflashDraftQuantEnabled, setDflashDraftQuantEnabled, false, changes) \
    X(QString, dflashDraftQuantWeightBits, setDflashDraftQuantWeightBits, QStringLiteral("4"), changes) \
    X(QString, dflashDraftQuantGroupSize, setDflashDraftQuantGroupSize, {}, changes) \
    X(QString, dflashVerifyMode, setDflashVerifyMode, {}, changes) \
    X(QString, dflashDraftWindowSize, setDflashDraftWindowSize, {}, changes) \
    X(QString, dflashBlockSize, setDflashBlockSize, {}, changes) \
    X(bool, mtpEnabled, setMtpEnabled, false, changes) \
    X(QString, mtpAdaptiveMaxDepth, setMtpAdaptiveMaxDepth, {}, changes) \
    X(bool, vlmMtpEnabled, setVlmMtpEnabled, false, changes) \
    X(QString, vlmMtpDraftModel, setVlmMtpDraftModel, {}, changes) \
    X(QString, vlmMtpDraftBlockSize, setVlmMtpDraftBlockSize, {}, changes) \
    X(QString, loraAdapter, setLoraAdapter, {}, changes) \
    X(QList<LoRAAdapterDTO>, loraAdapters, setLoraAdapters, {}, changes) \
    X(QList<ProfileDTO>, profiles, setProfiles, {}, changes) \
    X(QList<ProfileDTO>, templates, setTemplates, {}, changes) \
    X(std::optional<QString>, activeProfileName, setActiveProfileName, std::nullopt, changes) \
    X(std::optional<GlobalSettingsSamplingDTO>, serverDefaultSampling, setServerDefaultSampling, std::nullopt, changes) \
    X(ProfileScope, activeProfileScope, setActiveProfileScope, ProfileScope::model, changes) \
    X(bool, profileDirty, setProfileDirty, false, changes)

// Observed too, but read and written only by the view model itself.
#define VORN_MODEL_SETTINGS_PRIVATE_FIELDS(X) \
    X(double, loadedMoeResidentFraction, setLoadedMoeResidentFraction, 0.25, changes) \
    X(std::optional<AnyCodable::Map>, loadedSettings, setLoadedSettings, std::nullopt, changes) \
    X(qint64, loadSequence, setLoadSequence, 0, changes)

// Takes the five columns of a row and keeps just the name, so the row for `model` becomes the
// enumerator `model`. The comma belongs to the macro because the rows themselves have no
// separator, and C++ allows the one left after the last enumerator.
#define VORN_MODEL_SETTINGS_ENUMERATOR(type, name, setter, initial, notify) name,

// Names one observed field, for the change signal and the generic accessors.
enum class ModelSettingsProperty {
    // Enumerators number the rows from zero in table order, public fields first: model is 0,
    // allModels 1, modelID 2. Inserting or moving a row shifts the numbers after it, so code
    // should use the names and not store the numbers. The two tables share one enum, so a name may
    // appear in just one of them. Private fields get enumerators as well, because their changes
    // are announced through the same signal.
    VORN_MODEL_SETTINGS_PUBLIC_FIELDS(VORN_MODEL_SETTINGS_ENUMERATOR)
    VORN_MODEL_SETTINGS_PRIVATE_FIELDS(VORN_MODEL_SETTINGS_ENUMERATOR)
};

// The value of a text, switch, optional number or optional text field, for
// bindings that work on any of them; other fields read as monostate.
using ModelSettingsValue = std::variant<std::monostate, QString, bool, std::optional<qint64>, std::optional<QString>, double>;
