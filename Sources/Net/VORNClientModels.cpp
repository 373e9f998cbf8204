// Model and model-settings operations.
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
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
    co_return co_await request<ListModelsResponse>("GET", QStringLiteral("/admin/api/models"));
}

QCoro::Task<SimpleStatusResponse> VORNClient::loadModel(QString id)
{
    co_return co_await request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/load")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::unloadModel(QString id)
{
    co_return co_await request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/unload")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::updateModelSettings(QString id, ModelSettingsPatch patch)
{
    co_return co_await put<SimpleStatusResponse>(AdminAPI::model(id, QStringLiteral("/settings")), std::move(patch));
}

QCoro::Task<SimpleStatusResponse> VORNClient::updateModelSettings(QString id, QMap<QString, AnyCodable> settings)
{
    co_return co_await put<SimpleStatusResponse>(AdminAPI::model(id, QStringLiteral("/settings")),
                                                 std::move(settings));
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::resetModelSettings(QString id)
{
    co_return co_await request<SettingsApplyResultDTO>("POST", AdminAPI::model(id, QStringLiteral("/settings/reset")));
}

QCoro::Task<OptimalCandidatesDTO> VORNClient::listOptimalCandidates(QString id)
{
    co_return co_await request<OptimalCandidatesDTO>("GET", AdminAPI::model(id, QStringLiteral("/settings/optimal")));
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::applyOptimalCandidate(QString id, QString benchmarkId)
{
    co_return co_await post<SettingsApplyResultDTO>(AdminAPI::model(id, QStringLiteral("/settings/optimal")),
                                                    ApplyOptimalRequest{std::move(benchmarkId)});
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::applyRecipe(QString id, QString recipe)
{
    co_return co_await post<SettingsApplyResultDTO>(AdminAPI::model(id, QStringLiteral("/settings/recipe")),
                                                    ApplyRecipeRequest{std::move(recipe)});
}

QCoro::Task<GenerationConfigDTO> VORNClient::getGenerationConfig(QString id)
{
    co_return co_await request<GenerationConfigDTO>("GET", AdminAPI::model(id, QStringLiteral("/generation_config")));
}

QCoro::Task<LoRAAdapterListResponse> VORNClient::listLoRAAdapters(QString id)
{
    co_return co_await request<LoRAAdapterListResponse>("GET", AdminAPI::model(id, QStringLiteral("/lora-adapters")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::importPellixSidecar(QString id)
{
    co_return co_await request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/import-pellix")));
}
