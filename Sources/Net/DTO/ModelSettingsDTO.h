/*
 * Holds the stored settings of one model, from sampling and thinking to prefill, drafting and
 * adapters, as a flat set of optional values. ModelDTO nests one of these for reading, and
 * ModelSettingsPatch carries changes in the other direction. The struct does no validation and
 * relates no field to another, so ranges and dependencies between a switch and its parameters are
 * for the code that uses them. An empty optional is distinct from a stored false, 0 or empty
 * string.
 */
#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The settings the server stores for one model; every field may be absent (no stored value).
struct ModelSettingsDTO {
    std::optional<QString> modelAlias;
    std::optional<QString> modelTypeOverride;
    std::optional<qint64> maxContextWindow;
    std::optional<qint64> maxTokens;
    // A stored 0 is a real value: temperature.value_or(0.7) gives 0 for it and 0.7 only when
    // nothing is stored. Testing the optional itself is true in the first case too.
    std::optional<double> temperature;
    std::optional<double> topP;
    std::optional<qint64> topK;
    std::optional<double> minP;
    std::optional<double> presencePenalty;
    std::optional<double> repetitionPenalty;
    std::optional<bool> forceSampling;
    std::optional<qint64> maxToolResultTokens;
    // Three states matter here: true, false and no stored value. ModelSettingsPatch can send null
    // for this field to get back to the last one.
    std::optional<bool> enableThinking;
    std::optional<bool> qwen4PleSsdOffload;
    std::optional<bool> qwen4GdnDecodeWideProj;
    std::optional<bool> activationFp16Enabled;
    std::optional<bool> deepseekV41EngramSsdOffload;
    std::optional<bool> deepseekV41CedPrefillEnabled;
    // The node and its layer count are separate values, so one may be stored without the other.
    std::optional<QString> prefillHelperNodeId;
    std::optional<qint64> prefillHelperLayers;
    std::optional<bool> thinkingBudgetEnabled;
    // The struct allows a token count beside a false or absent thinkingBudgetEnabled, so a present
    // count alone does not show that the budget is on.
    std::optional<qint64> thinkingBudgetTokens;
    std::optional<qint64> gpuPowerLimitW;
    std::optional<QString> reasoningParser;
    std::optional<qint64> ttlSeconds;
    // ModelDTO has a flag of its own named pinned; nothing here keeps the two equal.
    std::optional<bool> isPinned;
    // ModelSettingsPatch has no isDefault, so this value can be read here but not changed through
    // that patch.
    std::optional<bool> isDefault;
    std::optional<bool> isFavorite;
    // Like activeProfileName, this has no field in ModelSettingsPatch.
    std::optional<QString> displayName;
    std::optional<QString> activeProfileName;
    std::optional<bool> trustRemoteCode;
    std::optional<QString> externalEngine;
    std::optional<bool> embeddingAudioEnabled;
    std::optional<double> embeddingAudioMaxSeconds;
    // Values are AnyCodable rather than one fixed type, so look at what a value holds before using
    // it. An absent map and an empty map are different states.
    std::optional<QMap<QString, AnyCodable>> chatTemplateKwargs;
    std::optional<QStringList> forcedCtKwargs;
    // The guided grammar, moeExpertOffload and loopcd settings have no fields in
    // ModelSettingsPatch, so that patch cannot change them.
    std::optional<bool> guidedGrammarEnabled;
    std::optional<QString> guidedGrammar;
    std::optional<bool> moeExpertOffloadEnabled;
    std::optional<double> moeExpertOffloadResidentFraction;
    std::optional<bool> loopcdEnabled;
    std::optional<bool> loopcdSkipThinking;
    std::optional<bool> turboquantKvEnabled;
    std::optional<QString> turboquantKvScheme;
    // A double, so a fractional setting such as 3.5 fits, unlike dflashDraftQuantWeightBits, which
    // holds whole numbers only.
    std::optional<double> turboquantKvBits;
    // The fractions are unchecked doubles; this type does not hold them to a range.
    std::optional<double> qwen35AnePrefillSharedFraction;
    std::optional<bool> qwen35AnePrefillEnabled;
    std::optional<qint64> qwen35AnePrefillSequenceLength;
    std::optional<qint64> qwen35AnePrefillTailPaddingMinTokens;
    std::optional<double> qwen35AnePrefillFraction;
    std::optional<bool> qwen35AnePrefillFusedDown;
    std::optional<qint64> qwen35AnePrefillMaxLayers;
    std::optional<bool> qwen35AnePrefillDualAne;
    std::optional<bool> qwen35AnePrefillGdn;
    std::optional<double> qwen35AnePrefillGdnFraction;
    std::optional<qint64> qwen35AnePrefillGdnMaxLayers;
    // The CPU part has its own switch beside qwen35AnePrefillEnabled, and neither value implies
    // the other here.
    std::optional<bool> qwen35AnePrefillCpuEnabled;
    std::optional<double> qwen35AnePrefillCpuFraction;
    std::optional<double> qwen35AnePrefillCpuDownFraction;
    std::optional<double> qwen35AnePrefillCpuGdnFraction;
    std::optional<qint64> qwen35AnePrefillCpuThreads;
    std::optional<bool> qwen35AnePrefillCpuSharedResource;
    std::optional<bool> a8PrefillEnabled;
    std::optional<qint64> a8PrefillMinTokens;
    std::optional<qint64> indexCacheFreq;
    std::optional<bool> specprefillEnabled;
    std::optional<QString> specprefillDraftModel;
    std::optional<double> specprefillKeepPct;
    std::optional<qint64> specprefillThreshold;
    std::optional<bool> dflashEnabled;
    std::optional<QString> dflashDraftModel;
    // This is a second switch below dflashEnabled; its bit width and group size may stay present
    // while it is false.
    std::optional<bool> dflashDraftQuantEnabled;
    std::optional<qint64> dflashDraftQuantWeightBits;
    std::optional<qint64> dflashDraftQuantGroupSize;
    std::optional<qint64> dflashDraftWindowSize;
    std::optional<qint64> dflashBlockSize;
    std::optional<QString> dflashVerifyMode;
    std::optional<bool> mtpEnabled;
    // In ModelSettingsPatch this field can be sent as null, which mtpEnabled and the vlmMtp fields
    // cannot.
    std::optional<qint64> mtpAdaptiveMaxDepth;
    std::optional<bool> vlmMtpEnabled;
    std::optional<QString> vlmMtpDraftModel;
    std::optional<qint64> vlmMtpDraftBlockSize;
    std::optional<QString> loraAdapter;

    // Follows the declaration order above; a new setting needs an entry here and, if it is to be
    // editable, a field in ModelSettingsPatch.
    VORN_RECORD(ModelSettingsDTO, modelAlias, modelTypeOverride, maxContextWindow, maxTokens, temperature,
                topP, topK, minP, presencePenalty, repetitionPenalty, forceSampling, maxToolResultTokens,
                enableThinking, qwen4PleSsdOffload, qwen4GdnDecodeWideProj, activationFp16Enabled,
                deepseekV41EngramSsdOffload, deepseekV41CedPrefillEnabled, prefillHelperNodeId,
                prefillHelperLayers, thinkingBudgetEnabled, thinkingBudgetTokens, gpuPowerLimitW,
                reasoningParser, ttlSeconds, isPinned, isDefault, isFavorite, displayName, activeProfileName,
                trustRemoteCode, externalEngine, embeddingAudioEnabled, embeddingAudioMaxSeconds,
                chatTemplateKwargs, forcedCtKwargs, guidedGrammarEnabled, guidedGrammar,
                moeExpertOffloadEnabled, moeExpertOffloadResidentFraction, loopcdEnabled, loopcdSkipThinking,
                turboquantKvEnabled, turboquantKvScheme, turboquantKvBits, qwen35AnePrefillSharedFraction,
                qwen35AnePrefillEnabled, qwen35AnePrefillSequenceLength, qwen35AnePrefillTailPaddingMinTokens,
                qwen35AnePrefillFraction, qwen35AnePrefillFusedDown, qwen35AnePrefillMaxLayers,
                qwen35AnePrefillDualAne, qwen35AnePrefillGdn, qwen35AnePrefillGdnFraction,
                qwen35AnePrefillGdnMaxLayers, qwen35AnePrefillCpuEnabled, qwen35AnePrefillCpuFraction,
                qwen35AnePrefillCpuDownFraction, qwen35AnePrefillCpuGdnFraction, qwen35AnePrefillCpuThreads,
                qwen35AnePrefillCpuSharedResource, a8PrefillEnabled, a8PrefillMinTokens, indexCacheFreq,
                specprefillEnabled, specprefillDraftModel, specprefillKeepPct, specprefillThreshold,
                dflashEnabled, dflashDraftModel, dflashDraftQuantEnabled, dflashDraftQuantWeightBits,
                dflashDraftQuantGroupSize, dflashDraftWindowSize, dflashBlockSize, dflashVerifyMode,
                mtpEnabled, mtpAdaptiveMaxDepth, vlmMtpEnabled, vlmMtpDraftModel, vlmMtpDraftBlockSize,
                loraAdapter)
};
