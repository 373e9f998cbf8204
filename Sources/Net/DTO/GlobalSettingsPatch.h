/*
 * Describes a change to the global settings as one flat record, in contrast to the nested sections
 * of GlobalSettingsDTO. A caller fills only the fields it wants to change and leaves the rest
 * empty. Because there are no sections here, many names carry a prefix that says which one they
 * belong to, but not all do, so check the counterpart before adding a field.
 */
#pragma once

#include "Net/DTO/PatchOptionalInt.h"
#include "Net/RecordCoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One flat partial update of the global settings; fields that hold nothing are not sent.
struct GlobalSettingsPatch {
    // An optional that holds an empty text, a zero or false still holds a value and is therefore
    // sent; only std::nullopt leaves the setting out.
    std::optional<QString> host;
    std::optional<qint64> port;
    std::optional<QString> logLevel;
    // This and embeddingBatchSize are read back from the scheduler section, though they stand
    // among the server fields here.
    std::optional<qint64> maxConcurrentRequests;
    std::optional<qint64> embeddingBatchSize;
    // A list is one value: put the complete list here, not just the added alias.
    std::optional<QStringList> serverAliases;
    std::optional<QString> sseKeepaliveMode;
    std::optional<bool> autoStartOnLaunch;
    std::optional<QString> maxAudioUploadSize;
    // Read back as claudeCode.mode; the following four fields follow the same prefix rule.
    std::optional<QString> claudeCodeMode;
    std::optional<QString> claudeCodeOpusModel;
    std::optional<QString> claudeCodeSonnetModel;
    std::optional<QString> claudeCodeHaikuModel;
    std::optional<bool> claudeCodeDesktopEnabled;
    // The "integrations" prefix covers only the tool fields; the markitdown, webSearch and brumo
    // names are the same here as in the integrations section.
    std::optional<QString> integrationsCodexModel;
    std::optional<QString> integrationsOpencodeModel;
    std::optional<QString> integrationsOpenclawModel;
    std::optional<QString> integrationsPiModel;
    std::optional<QString> integrationsVibeModel;
    std::optional<QString> integrationsOpenclawToolsProfile;
    std::optional<QString> integrationsHermesModel;
    std::optional<QString> integrationsCopilotModel;
    std::optional<QString> integrationsDshModel;
    std::optional<bool> markitdownEnabled;
    std::optional<bool> markitdownExposeModel;
    std::optional<qint64> markitdownMaxFileSizeMb;
    std::optional<qint64> markitdownMaxFilesPerRequest;
    std::optional<QString> markitdownPdfProcessingEngine;
    std::optional<QString> webSearchProvider;
    std::optional<QString> webSearchBraveApiKey;
    std::optional<QString> webSearchSearxngUrl;
    std::optional<QString> webSearchDdgsBackends;
    std::optional<qint64> webSearchMaxResults;
    std::optional<QString> webSearchContentMode;
    std::optional<bool> webSearchContentTruncate;
    std::optional<qint64> webSearchContentMaxChars;
    std::optional<QString> brumoPath;
    std::optional<QString> brumoKvFormat;
    std::optional<QString> brumoActivations;
    // PatchOptionalInt replaces std::optional for four fields of this patch, so assign and clear
    // them through that type's own interface.
    PatchOptionalInt brumoMaxMemoryGb;
    PatchOptionalInt brumoSsdCacheGb;
    std::optional<bool> brumoAnePrefill;
    PatchOptionalInt brumoMaxConcurrentRequests;
    // Named differently on the reading side, where it is mcp.configPath.
    std::optional<QString> mcpConfig;
    std::optional<bool> usageHistory;
    std::optional<bool> skipApiKeyVerification;
    std::optional<bool> allowUnauthenticatedInference;
    // Has no readable counterpart: after a change GlobalSettingsDTO shows only auth.apiKeySet.
    std::optional<QString> apiKey;
    // The sampling fields can be changed one at a time here, although the section read back
    // requires all six.
    std::optional<qint64> samplingMaxContextWindow;
    std::optional<qint64> samplingMaxTokens;
    std::optional<double> samplingTemperature;
    std::optional<double> samplingTopP;
    std::optional<qint64> samplingTopK;
    std::optional<double> samplingRepetitionPenalty;
    // The short prefixes "hf" and "ms" stand for the huggingface and modelscope sections;
    // hfCacheEnabled keeps its name on both sides.
    std::optional<QString> hfEndpoint;
    std::optional<bool> hfCacheEnabled;
    std::optional<QString> msEndpoint;
    std::optional<QString> networkHttpProxy;
    std::optional<QString> networkHttpsProxy;
    std::optional<QString> networkNoProxy;
    std::optional<QString> networkCaBundle;
    // Read back as memory.prefillMemoryGuard; the two fields after it have the same names on both
    // sides.
    std::optional<bool> memoryPrefillMemoryGuard;
    std::optional<QString> memoryGuardTier;
    std::optional<double> memoryGuardCustomCeilingGb;
    std::optional<bool> modelFallback;
    std::optional<QStringList> modelDirs;
    // This and the two priorities are read back from the scheduler section.
    std::optional<bool> chunkedPrefill;
    std::optional<QString> prefillPriority;
    std::optional<QString> concurrentPriority;
    // Read back as cache.enabled, while the other cache fields keep their names.
    std::optional<bool> cacheEnabled;
    std::optional<bool> hotCacheOnly;
    std::optional<QString> hotCacheMaxSize;
    std::optional<QString> ssdCacheDir;
    std::optional<QString> ssdCacheMaxSize;
    std::optional<qint64> initialCacheBlocks;
    // Also a PatchOptionalInt, although the section read back uses an optional qint64.
    PatchOptionalInt idleTimeoutSeconds;

    // A member missing from this list is not part of the record, so a new field needs an entry
    // here as well.
    VORN_RECORD(GlobalSettingsPatch, host, port, logLevel, maxConcurrentRequests, embeddingBatchSize,
                serverAliases, sseKeepaliveMode, autoStartOnLaunch, maxAudioUploadSize, claudeCodeMode,
                claudeCodeOpusModel, claudeCodeSonnetModel, claudeCodeHaikuModel, claudeCodeDesktopEnabled,
                integrationsCodexModel, integrationsOpencodeModel, integrationsOpenclawModel,
                integrationsPiModel, integrationsVibeModel, integrationsOpenclawToolsProfile,
                integrationsHermesModel, integrationsCopilotModel, integrationsDshModel, markitdownEnabled,
                markitdownExposeModel, markitdownMaxFileSizeMb, markitdownMaxFilesPerRequest,
                markitdownPdfProcessingEngine, webSearchProvider, webSearchBraveApiKey, webSearchSearxngUrl,
                webSearchDdgsBackends, webSearchMaxResults, webSearchContentMode, webSearchContentTruncate,
                webSearchContentMaxChars, brumoPath, brumoKvFormat, brumoActivations, brumoMaxMemoryGb,
                brumoSsdCacheGb, brumoAnePrefill, brumoMaxConcurrentRequests, mcpConfig, usageHistory,
                skipApiKeyVerification, allowUnauthenticatedInference, apiKey, samplingMaxContextWindow,
                samplingMaxTokens, samplingTemperature, samplingTopP, samplingTopK, samplingRepetitionPenalty,
                hfEndpoint, hfCacheEnabled, msEndpoint, networkHttpProxy, networkHttpsProxy, networkNoProxy,
                networkCaBundle, memoryPrefillMemoryGuard, memoryGuardTier, memoryGuardCustomCeilingGb,
                modelFallback, modelDirs, chunkedPrefill, prefillPriority, concurrentPriority, cacheEnabled,
                hotCacheOnly, hotCacheMaxSize, ssdCacheDir, ssdCacheMaxSize, initialCacheBlocks,
                idleTimeoutSeconds)
};
