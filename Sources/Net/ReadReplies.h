#pragma once

#include <type_traits>

// What the client does with a 2xx reply whose record says `success: false`.
//
// Where no caller reads a field of the reply (load, unload, settings updates,
// download starts, cache clears, cancels ...), such a reply would pass for a
// success, so the client raises VORNClientError::rejected with the server's
// message. Where a caller does read the reply, the decoded record is returned
// and the caller judges it: the screen shows the server's refusal or the
// details the record carries. The replies of the second kind are listed here,
// each with its operations; every reply type not listed raises.
template<class... Replies>
struct ReplyList {
    template<class Reply>
    static constexpr bool contains = (std::is_same_v<Reply, Replies> || ...);
};

struct SettingsApplyResultDTO;
struct ZQStartResponse;
struct HFUploadStartResponse;
struct ListModelsResponse;
struct OptimalCandidatesDTO;
struct GenerationConfigDTO;
struct LoRAAdapterListResponse;
struct ProfileListResponse;
struct CreateProfileResponse;
struct UpdateProfileResponse;
struct DeleteResponse;
struct ApplyProfileResponse;
struct TemplateListResponse;
struct CreateTemplateResponse;
struct UpdateTemplateResponse;
struct PresetBundleDTO;
struct GlobalSettingsDTO;
struct RevealApiKeyResponse;
struct StatsDTO;
struct UsageHistoryDTO;
struct LogsDTO;
struct PrefillHelperCandidatesDTO;
struct PrefillHelperStatusDTO;
struct PrefillLendingDTO;
struct WebSearchTestResponse;
struct MSStatusResponse;
struct HFTaskListResponse;
struct HFSearchResponse;
struct HFRecommendedResponse;
struct ModelCardDTO;
struct HFLocalModelsResponse;
struct HFUpdateCheckResponse;
struct ZQModelsResponse;
struct ZQTasksResponse;
struct ZQEstimateResponse;
struct HFUploadModelsResponse;
struct HFUploadTasksResponse;
struct HFValidateTokenResponse;
struct DeviceInfoDTO;
struct BenchStartResponse;
struct BenchActiveResponse;
struct BenchQueueResponse;
struct BenchCancelResponse;
struct BenchResultsResponse;
struct ContextBenchStartResponse;
struct ContextBenchStatusResponse;
struct AccuracyQueueStatus;
struct AccuracyResultsResponse;
struct ANETuningStartResponse;
struct ANETuningStatusResponse;

// Not listed, so a refusal raises: SimpleStatusResponse, UpdateGlobalSettingsResponse,
// CreateSubKeyResponse, StartHFDownloadResponse, StartMSDownloadResponse,
// ClearSsdCacheResponse, ClearHotCacheResponse, ANETuningCancelResponse.
using RepliesReadByCallers = ReplyList<
    SettingsApplyResultDTO,      // resetModelSettings, applyOptimalCandidate, applyRecipe: details in the result
    ZQStartResponse,             // startZQQuantization: the screen shows the refusal
    HFUploadStartResponse,       // startHFUpload: the screen shows the refusal
    ListModelsResponse,          // listModels
    OptimalCandidatesDTO,        // listOptimalCandidates
    GenerationConfigDTO,         // getGenerationConfig
    LoRAAdapterListResponse,     // listLoRAAdapters
    ProfileListResponse,         // listModelProfiles
    CreateProfileResponse,       // createModelProfile
    UpdateProfileResponse,       // updateModelProfile
    DeleteResponse,              // deleteModelProfile, deleteProfileTemplate: the caller reads `deleted`
    ApplyProfileResponse,        // applyProfileToModel, applyTemplateToModel
    TemplateListResponse,        // listProfileTemplates
    CreateTemplateResponse,      // createProfileTemplate
    UpdateTemplateResponse,      // updateProfileTemplate
    PresetBundleDTO,             // refreshPresetBundle
    GlobalSettingsDTO,           // getGlobalSettings, getGlobalSettingsDefaults
    RevealApiKeyResponse,        // revealApiKey
    StatsDTO,                    // getStats
    UsageHistoryDTO,             // getUsage
    LogsDTO,                     // getLogs
    PrefillHelperCandidatesDTO,  // prefillHelperCandidates
    PrefillHelperStatusDTO,      // prefillHelperStatus, prefillHelperAction
    PrefillLendingDTO,           // getPrefillLending, stopPrefillLending
    WebSearchTestResponse,       // testWebSearch
    MSStatusResponse,            // getMSStatus
    HFTaskListResponse,          // listHFTasks, listMSTasks
    HFSearchResponse,            // searchHF, searchMS
    HFRecommendedResponse,       // getHFRecommended, getMSRecommended
    ModelCardDTO,                // getHFModelCard, getMSModelCard
    HFLocalModelsResponse,       // listHFLocalModels
    HFUpdateCheckResponse,       // checkHFUpdates
    ZQModelsResponse,            // listZQModels
    ZQTasksResponse,             // listZQTasks
    ZQEstimateResponse,          // getZQEstimate
    HFUploadModelsResponse,      // listHFUploadModels
    HFUploadTasksResponse,       // listHFUploadTasks
    HFValidateTokenResponse,     // validateHFToken
    DeviceInfoDTO,               // getDeviceInfo
    BenchStartResponse,          // startThroughputBench
    BenchActiveResponse,         // getActiveBench
    BenchQueueResponse,          // removeThroughputQueue
    BenchCancelResponse,         // cancelBench, cancelContextBench
    BenchResultsResponse,        // getBenchResults
    ContextBenchStartResponse,   // startContextBench
    ContextBenchStatusResponse,  // getContextBenchStatus
    AccuracyQueueStatus,         // getAccuracyQueueStatus, addAccuracyQueue, removeAccuracyQueue
    AccuracyResultsResponse,     // listAccuracyResults
    ANETuningStartResponse,      // startANETuning
    ANETuningStatusResponse>;    // getANETuningResults
