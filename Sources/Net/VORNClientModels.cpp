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

namespace {

// Parses the same body a second time and walks it side by side with the decoded records. It
// changes reply in place and touches nothing but chatTemplateKwargs.
void keepKeywordKinds(const QByteArray& body, ListModelsResponse& reply)
{
    // The records fold a stored 5.0 into 5; the keyword values are read again
    // kind by kind, so a real the user saved goes back as a real.
    const std::optional<AnyCodable::Array> models =
        AnyCodableJson::parse(body).mapValue().value_or(AnyCodable::Map()).value(QStringLiteral("models")).arrayValue();
    // The two lists are matched by index, which only makes sense when they have the same length.
    // Otherwise the reply stays as it was decoded.
    if (!models || models->size() != reply.models.size())
        return;
    for (qsizetype i = 0; i < models->size(); ++i) {
        // A missing or wrongly typed level becomes an empty map, so the lookups below it find
        // nothing and the loop goes on to the next model.
        const AnyCodable::Map model = models->at(i).mapValue().value_or(AnyCodable::Map());
        const AnyCodable::Map settings = model.value(QStringLiteral("settings")).mapValue().value_or(AnyCodable::Map());
        const std::optional<AnyCodable::Map> kwargs = settings.value(QStringLiteral("chat_template_kwargs")).mapValue();
        // Replaces keyword values only where the record already has some, and never adds them. If
        // the body holds 5.0 and the record 5, the record gets the 5.0 back.
        if (kwargs && reply.models[i].settings && reply.models[i].settings->chatTemplateKwargs)
            reply.models[i].settings->chatTemplateKwargs = *kwargs;
    }
}

}

// A coroutine, unlike most operations here, because it needs the raw body after the reply has
// arrived. The usual request call gives back only the decoded record.
QCoro::Task<ListModelsResponse> VORNClient::listModels()
{
    Exchange exchange{"GET", QStringLiteral("/admin/api/models"), Query(), std::nullopt, std::nullopt};
    auto sending = sendForBody(std::move(exchange));
    // The task is a local of the coroutine, so it stays alive while the coroutine is suspended.
    const QByteArray body = co_await std::move(sending);
    // Decoding comes first, since keepKeywordKinds needs the finished records to write into. If it
    // throws, the second parse does not take place.
    ListModelsResponse reply = RecordCoder::decode<ListModelsResponse>(body);
    keepKeywordKinds(body, reply);
    co_return reply;
}

QCoro::Task<SimpleStatusResponse> VORNClient::loadModel(QString id)
{
    // The id and the suffix are joined by AdminAPI::model, so each suffix in this group starts
    // with its own slash.
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/load")));
}

QCoro::Task<SimpleStatusResponse> VORNClient::unloadModel(QString id)
{
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/unload")));
}

// Sends a typed patch through put. The overload below takes a free map and writes the JSON itself,
// but both reach the same route with the same verb.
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

// Listing and applying share one path: GET reads the candidates, and applyOptimalCandidate posts a
// benchmark id to it.
QCoro::Task<OptimalCandidatesDTO> VORNClient::listOptimalCandidates(QString id)
{
    return request<OptimalCandidatesDTO>("GET", AdminAPI::model(id, QStringLiteral("/settings/optimal")));
}

QCoro::Task<SettingsApplyResultDTO> VORNClient::applyOptimalCandidate(QString id, QString benchmarkId)
{
    return post<SettingsApplyResultDTO>(AdminAPI::model(id, QStringLiteral("/settings/optimal")),
                                        ApplyOptimalRequest{std::move(benchmarkId)});
}

// Answers with the same record as resetModelSettings and applyOptimalCandidate, so one handler can
// take the result of all three.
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

// Sends only the model id in the path, with no body; the caller cannot name a file to import.
QCoro::Task<SimpleStatusResponse> VORNClient::importPellixSidecar(QString id)
{
    return request<SimpleStatusResponse>("POST", AdminAPI::model(id, QStringLiteral("/import-pellix")));
}
