/*
 * Holds one model's listing as plain data: identity, load state, sizes, feature flags and, nested
 * in settings, the values stored for it. Only the identifier, the two load flags and the estimated
 * size are plain members; the others are optional, so a reader has to decide what absence means.
 * Changes to the nested settings are described by ModelSettingsPatch, not by this type.
 */
#pragma once

#include "Net/DTO/ExternalEngineOption.h"
#include "Net/DTO/ModelSettingsDTO.h"
#include "Net/DTO/PrefillHelperStatusDTO.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One model as the server lists it, with its stored settings nested inside.
struct ModelDTO {
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> modelPath;
    bool loaded = false;
    bool isLoading = false;
    // Starts at 0 and cannot express "unknown", whereas actualSize can be absent.
    qint64 estimatedSize = 0;
    std::optional<QString> estimatedSizeFormatted;
    std::optional<qint64> actualSize;
    std::optional<QString> actualSizeFormatted;
    // Test optional flags by value: "if (pinned)" asks only whether a value is present and also
    // holds for a reported false, while pinned.value_or(false) asks what it says.
    std::optional<bool> pinned;
    std::optional<bool> isDefault;
    std::optional<bool> isFavorite;
    std::optional<QString> engineType;
    std::optional<QString> modelType;
    std::optional<QString> configModelType;
    std::optional<qint64> modelContextLength;
    std::optional<bool> thinkingDefault;
    std::optional<bool> thinkingForced;
    // An absent list and a present but empty one are different states.
    std::optional<QStringList> reasoningEffortOptions;
    std::optional<QString> reasoningEffortDefault;
    std::optional<bool> reasoningEffortCustom;
    std::optional<QString> anePrefillBackend;
    std::optional<double> anePrefillDefaultFraction;
    std::optional<QList<double>> anePrefillMlpFractions;
    std::optional<QList<double>> anePrefillSharedFractions;
    std::optional<bool> embeddingAudioSupported;
    std::optional<bool> realtimeVoice;
    std::optional<QList<ExternalEngineOption>> externalEngines;
    std::optional<bool> dflashCompatible;
    // Nothing here ties this text to dflashCompatible, so either may be present without the other;
    // the same goes for the mtp pair.
    std::optional<QString> dflashCompatibilityReason;
    std::optional<bool> mtpCompatible;
    std::optional<QString> mtpCompatibilityReason;
    std::optional<bool> qwen4PleSsdOffloadSupported;
    std::optional<bool> qwen4PleSsdOffloadForced;
    // Each byte count can be absent by itself; value_or(0) would make an unknown size look like
    // zero.
    std::optional<qint64> qwen4PleResidentBytes;
    std::optional<qint64> qwen4PleMmapBytes;
    std::optional<bool> deepseekV41EngramSsdOffloadSupported;
    std::optional<bool> deepseekV41EngramSsdOffloadForced;
    std::optional<qint64> deepseekV41EngramResidentBytes;
    std::optional<qint64> deepseekV41EngramMmapBytes;
    std::optional<bool> moeExpertOffloadSupported;
    std::optional<bool> activationFp16Supported;
    std::optional<bool> moeOffloadAllowsMtp;
    std::optional<bool> a8PrefillSupported;
    std::optional<bool> gpuPowerLimitSupported;
    std::optional<bool> prefillHelperSupported;
    std::optional<PrefillHelperStatusDTO> prefillHelper;
    std::optional<QString> sourceType;
    std::optional<QString> modelFormat;
    std::optional<bool> isVirtual;
    // Absence has two levels: no settings at all, or settings with an empty field. Check settings
    // before using settings->topK, since dereferencing an empty optional is undefined.
    std::optional<ModelSettingsDTO> settings;

    // The list takes members by name, so a field added above has to be added here as well.
    VORN_RECORD(ModelDTO, id, displayName, modelPath, loaded, isLoading, estimatedSize,
                estimatedSizeFormatted, actualSize, actualSizeFormatted, pinned, isDefault, isFavorite,
                engineType, modelType, configModelType, modelContextLength, thinkingDefault, thinkingForced,
                reasoningEffortOptions, reasoningEffortDefault, reasoningEffortCustom, anePrefillBackend,
                anePrefillDefaultFraction, anePrefillMlpFractions, anePrefillSharedFractions,
                embeddingAudioSupported, realtimeVoice, externalEngines, dflashCompatible,
                dflashCompatibilityReason, mtpCompatible, mtpCompatibilityReason, qwen4PleSsdOffloadSupported,
                qwen4PleSsdOffloadForced, qwen4PleResidentBytes, qwen4PleMmapBytes,
                deepseekV41EngramSsdOffloadSupported, deepseekV41EngramSsdOffloadForced,
                deepseekV41EngramResidentBytes, deepseekV41EngramMmapBytes, moeExpertOffloadSupported,
                activationFp16Supported, moeOffloadAllowsMtp, a8PrefillSupported, gpuPowerLimitSupported,
                prefillHelperSupported, prefillHelper, sourceType, modelFormat, isVirtual, settings)
    // "virtual" is a C++ keyword, so the field carries another name.
    VORN_RECORD_KEYS({"isVirtual", "virtual"})
};
