/*
 * Describes a change to one model's stored settings, where a field left unset stays out of the
 * request. The choice of wrapper decides what a caller can express: std::optional can only set a
 * value, while PatchField can also clear one. The fields largely match ModelSettingsDTO, but
 * isDefault, displayName, activeProfileName and the guided grammar, moeExpertOffload and loopcd
 * settings are left out and so cannot be changed from here. Nothing is validated or cross-checked
 * between fields.
 */
#pragma once

#include "Net/DTO/AnyCodable.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Partial update of one model's settings. Plain fields are sent when set; the
// three-state ones are sent as a value or as null, which clears the stored value.
struct ModelSettingsPatch {
    // With the alias "fast" stored, an unset field leaves it alone, the value "coder" replaces it
    // and null removes it.
    PatchField<QString> modelAlias;
    PatchField<QString> modelTypeOverride;
    // Two states only: a stored window can be replaced through this field but not cleared with
    // null.
    std::optional<qint64> maxContextWindow;
    std::optional<qint64> maxTokens;
    std::optional<double> temperature;
    std::optional<double> topP;
    std::optional<qint64> topK;
    std::optional<double> minP;
    std::optional<double> presencePenalty;
    std::optional<double> repetitionPenalty;
    std::optional<qint64> ttlSeconds;
    // A plain optional could only switch between true and false; null also gives up the stored
    // choice.
    PatchField<bool> enableThinking;
    std::optional<bool> qwen4PleSsdOffload;
    std::optional<bool> qwen4GdnDecodeWideProj;
    std::optional<bool> activationFp16Enabled;
    std::optional<bool> deepseekV41EngramSsdOffload;
    std::optional<bool> deepseekV41CedPrefillEnabled;
    // Clearing the node sends nothing about prefillHelperLayers; to drop both, set each to null.
    PatchField<QString> prefillHelperNodeId;
    PatchField<qint64> prefillHelperLayers;
    // Assigning false is a change and is sent; to leave the stored flag alone, keep the optional
    // empty.
    std::optional<bool> thinkingBudgetEnabled;
    std::optional<qint64> thinkingBudgetTokens;
    std::optional<qint64> maxToolResultTokens;
    std::optional<qint64> gpuPowerLimitW;
    std::optional<bool> forceSampling;
    std::optional<bool> isPinned;
    std::optional<bool> isFavorite;
    std::optional<bool> trustRemoteCode;
    // Null removes the stored engine, which is not the same as sending an empty string.
    PatchField<QString> externalEngine;
    std::optional<bool> embeddingAudioEnabled;
    PatchField<double> embeddingAudioMaxSeconds;
    // As a plain optional this has no null form, and an empty string still counts as set and is
    // sent.
    std::optional<QString> reasoningParser;
    // A set but empty map is still a value and is sent, unlike an empty optional.
    std::optional<QMap<QString, AnyCodable>> chatTemplateKwargs;
    std::optional<QStringList> forcedCtKwargs;
    std::optional<bool> turboquantKvEnabled;
    std::optional<QString> turboquantKvScheme;
    std::optional<double> turboquantKvBits;
    std::optional<double> qwen35AnePrefillSharedFraction;
    // Switching this off sends only the flag; the fractions and limits around it travel only if
    // they are set as well.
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
    // Independent of the weight bits and group size below, so a caller changing several of them
    // sets each one.
    std::optional<bool> dflashDraftQuantEnabled;
    std::optional<qint64> dflashDraftQuantWeightBits;
    std::optional<qint64> dflashDraftQuantGroupSize;
    std::optional<qint64> dflashDraftWindowSize;
    std::optional<qint64> dflashBlockSize;
    std::optional<QString> dflashVerifyMode;
    std::optional<bool> mtpEnabled;
    // Both depths can be cleared with null, and setting one does not clear the other.
    PatchField<qint64> mtpAdaptiveMaxDepth;
    // ModelSettingsDTO has no matching field, so a value sent here cannot be read back through
    // that type.
    PatchField<qint64> mtpFixedDepth;
    std::optional<bool> vlmMtpEnabled;
    std::optional<QString> vlmMtpDraftModel;
    std::optional<qint64> vlmMtpDraftBlockSize;
    std::optional<QString> loraAdapter;

    // Lists the members in declaration order; a new field has to be added here too. When changing
    // a field's wrapper, check whether callers rely on sending null.
    VORN_RECORD(ModelSettingsPatch, modelAlias, modelTypeOverride, maxContextWindow, maxTokens, temperature,
                topP, topK, minP, presencePenalty, repetitionPenalty, ttlSeconds, enableThinking,
                qwen4PleSsdOffload, qwen4GdnDecodeWideProj, activationFp16Enabled,
                deepseekV41EngramSsdOffload, deepseekV41CedPrefillEnabled, prefillHelperNodeId,
                prefillHelperLayers, thinkingBudgetEnabled, thinkingBudgetTokens, maxToolResultTokens,
                gpuPowerLimitW, forceSampling, isPinned, isFavorite, trustRemoteCode, externalEngine,
                embeddingAudioEnabled, embeddingAudioMaxSeconds, reasoningParser, chatTemplateKwargs,
                forcedCtKwargs, turboquantKvEnabled, turboquantKvScheme, turboquantKvBits,
                qwen35AnePrefillSharedFraction, qwen35AnePrefillEnabled, qwen35AnePrefillSequenceLength,
                qwen35AnePrefillTailPaddingMinTokens, qwen35AnePrefillFraction, qwen35AnePrefillFusedDown,
                qwen35AnePrefillMaxLayers, qwen35AnePrefillDualAne, qwen35AnePrefillGdn,
                qwen35AnePrefillGdnFraction, qwen35AnePrefillGdnMaxLayers, qwen35AnePrefillCpuEnabled,
                qwen35AnePrefillCpuFraction, qwen35AnePrefillCpuDownFraction, qwen35AnePrefillCpuGdnFraction,
                qwen35AnePrefillCpuThreads, qwen35AnePrefillCpuSharedResource, a8PrefillEnabled,
                a8PrefillMinTokens, indexCacheFreq, specprefillEnabled, specprefillDraftModel,
                specprefillKeepPct, specprefillThreshold, dflashEnabled, dflashDraftModel,
                dflashDraftQuantEnabled, dflashDraftQuantWeightBits, dflashDraftQuantGroupSize,
                dflashDraftWindowSize, dflashBlockSize, dflashVerifyMode, mtpEnabled, mtpAdaptiveMaxDepth,
                mtpFixedDepth, vlmMtpEnabled, vlmMtpDraftModel, vlmMtpDraftBlockSize, loraAdapter)
};
