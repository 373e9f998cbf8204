/*
 * Gathers the global settings into one record with a nested record per section. Reading and
 * writing are asymmetric: this tree is what the server reports, while changes go out through the
 * flat GlobalSettingsPatch, where cache.enabled, for example, becomes cacheEnabled. The aliases
 * let callers name a section type through this struct, such as GlobalSettingsDTO::CacheSettings.
 */
#pragma once

#include "Net/DTO/GlobalSettingsAuthSettings.h"
#include "Net/DTO/GlobalSettingsCacheSettings.h"
#include "Net/DTO/GlobalSettingsClaudeCodeSettings.h"
#include "Net/DTO/GlobalSettingsExternalEnginesStatus.h"
#include "Net/DTO/GlobalSettingsHuggingFaceDTO.h"
#include "Net/DTO/GlobalSettingsIdleTimeoutSettings.h"
#include "Net/DTO/GlobalSettingsIntegrationsSettings.h"
#include "Net/DTO/GlobalSettingsMCPSettings.h"
#include "Net/DTO/GlobalSettingsMemorySettings.h"
#include "Net/DTO/GlobalSettingsModelScopeDTO.h"
#include "Net/DTO/GlobalSettingsModelSettings.h"
#include "Net/DTO/GlobalSettingsNetworkDTO.h"
#include "Net/DTO/GlobalSettingsSamplingDTO.h"
#include "Net/DTO/GlobalSettingsSchedulerSettings.h"
#include "Net/DTO/GlobalSettingsServerSettings.h"
#include "Net/DTO/GlobalSettingsSystemInfo.h"
#include "Net/DTO/GlobalSettingsUsageSettings.h"
#include "Net/RecordCoder.h"

#include <QString>

#include <optional>

// The server's global configuration, as read from /admin/api/global-settings and its
// /defaults twin. Only `server` is required; a present section must be complete.
struct GlobalSettingsDTO {
    using ServerSettings = GlobalSettingsServerSettings;
    using ModelSettings = GlobalSettingsModelSettings;
    using MemorySettings = GlobalSettingsMemorySettings;
    using SchedulerSettings = GlobalSettingsSchedulerSettings;
    using CacheSettings = GlobalSettingsCacheSettings;
    using IdleTimeoutSettings = GlobalSettingsIdleTimeoutSettings;
    using AuthSettings = GlobalSettingsAuthSettings;
    using SystemInfo = GlobalSettingsSystemInfo;
    using SamplingDTO = GlobalSettingsSamplingDTO;
    using HuggingFaceDTO = GlobalSettingsHuggingFaceDTO;
    using ModelScopeDTO = GlobalSettingsModelScopeDTO;
    using NetworkDTO = GlobalSettingsNetworkDTO;
    using ClaudeCodeSettings = GlobalSettingsClaudeCodeSettings;
    using IntegrationsSettings = GlobalSettingsIntegrationsSettings;
    using ExternalEnginesStatus = GlobalSettingsExternalEnginesStatus;
    using MCPSettings = GlobalSettingsMCPSettings;
    using UsageSettings = GlobalSettingsUsageSettings;
    using MemoryGuardTierPreview = GlobalSettingsMemoryGuardTierPreview;
    using BrumoStatus = GlobalSettingsBrumoStatus;

    std::optional<QString> basePath;
    // A plain member, so its own plain fields (host, port, logLevel and serverAliases) are needed
    // too.
    GlobalSettingsServerSettings server;
    // From here on the sections are optional; test each one before reading it, since an absent
    // section differs from one whose fields are empty.
    std::optional<GlobalSettingsModelSettings> model;
    std::optional<GlobalSettingsMemorySettings> memory;
    // When present, it must bring maxConcurrentRequests; its other fields may be missing.
    std::optional<GlobalSettingsSchedulerSettings> scheduler;
    std::optional<GlobalSettingsCacheSettings> cache;
    // Two levels can be empty here: the section itself, and the seconds inside it.
    std::optional<GlobalSettingsIdleTimeoutSettings> idleTimeout;
    std::optional<GlobalSettingsAuthSettings> auth;
    std::optional<GlobalSettingsSystemInfo> system;
    // All six numbers inside are plain fields, so this section comes whole or not at all.
    std::optional<GlobalSettingsSamplingDTO> sampling;
    std::optional<GlobalSettingsHuggingFaceDTO> huggingface;
    std::optional<GlobalSettingsModelScopeDTO> modelscope;
    std::optional<GlobalSettingsNetworkDTO> network;
    std::optional<GlobalSettingsClaudeCodeSettings> claudeCode;
    std::optional<GlobalSettingsIntegrationsSettings> integrations;
    // Detected state of the engines; their configurable options are in integrations, under the
    // brumo fields.
    std::optional<GlobalSettingsExternalEnginesStatus> externalEngines;
    std::optional<GlobalSettingsMCPSettings> mcp;
    std::optional<GlobalSettingsUsageSettings> usage;

    // Keep this list in step with the members above when adding or removing a section.
    VORN_RECORD(GlobalSettingsDTO, basePath, server, model, memory, scheduler, cache, idleTimeout, auth,
                system, sampling, huggingface, modelscope, network, claudeCode, integrations, externalEngines,
                mcp, usage)
};
