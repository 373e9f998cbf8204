// Model and model-settings operations.
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
#include "Net/AnyCodableJson.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/ApplyOptimalRequest.h"
#include "Net/DTO/ApplyRecipeRequest.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LoRAAdapterListResponse.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/OptimalCandidatesDTO.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"

QCoro::Task<ListModelsResponse> VORNClient::listModels()
{
    return request<ListModelsResponse>("GET", QStringLiteral("/admin/api/models"));
}

QCoro::Task<SimpleStatusResponse> VORNClient::loadModel(QString id)
{
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/load")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::unloadModel(QString id)
{
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/unload")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::updateModelSettings(QString id, ModelSettingsPatch patch)
{
    return put<SimpleStatusResponse>(AdminAPI::model(id, QStringLiteral("/settings")), std::move(patch));
}

QCoro::Task<SimpleStatusResponse> VORNClient::updateModelSettings(QString id, QMap<QString, AnyCodable> settings)
{
    // Written kind by kind: a real such as 5.0 must reach the server as a real.
    return request<SimpleStatusResponse>("PUT", AdminAPI::model(id, QStringLiteral("/settings")), Query(),
                                         AnyCodableJson::compact(AnyCodable(std::move(settings))));
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::resetModelSettings(QString id)
{
    return request<SettingsApplyResultDTO>("POST", AdminAPI::model(id, QStringLiteral("/settings/reset")));
}

QCoro::Task<OptimalCandidatesDTO> VORNClient::listOptimalCandidates(QString id)
{
    return request<OptimalCandidatesDTO>("GET", AdminAPI::model(id, QStringLiteral("/settings/optimal")));
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::applyOptimalCandidate(QString id, QString benchmarkId)
{
    return post<SettingsApplyResultDTO>(AdminAPI::model(id, QStringLiteral("/settings/optimal")),
                                        ApplyOptimalRequest{std::move(benchmarkId)});
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::applyRecipe(QString id, QString recipe)
{
    return post<SettingsApplyResultDTO>(AdminAPI::model(id, QStringLiteral("/settings/recipe")),
                                        ApplyRecipeRequest{std::move(recipe)});
}

QCoro::Task<GenerationConfigDTO> VORNClient::getGenerationConfig(QString id)
{
    return request<GenerationConfigDTO>("GET", AdminAPI::model(id, QStringLiteral("/generation_config")));
}

QCoro::Task<LoRAAdapterListResponse> VORNClient::listLoRAAdapters(QString id)
{
    return request<LoRAAdapterListResponse>("GET", AdminAPI::model(id, QStringLiteral("/lora-adapters")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::importPellixSidecar(QString id)
{
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/import-pellix")));
}
