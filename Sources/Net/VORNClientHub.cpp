// Hub download and model-card operations of both hubs (Hugging Face: hf, ModelScope: ms).
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
#include "Net/OperationText.h"
#include "Net/DTO/HFLocalModelsResponse.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFRecommendedResponse.h"
#include "Net/DTO/HFSearchResponse.h"
#include "Net/DTO/HFTaskListResponse.h"
#include "Net/DTO/HFUpdateCheckRequest.h"
#include "Net/DTO/HFUpdateCheckResponse.h"
#include "Net/DTO/MSStatusResponse.h"
#include "Net/DTO/ModelCardDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StartHFDownloadRequest.h"
#include "Net/DTO/StartHFDownloadResponse.h"
#include "Net/DTO/StartMSDownloadRequest.h"
#include "Net/DTO/StartMSDownloadResponse.h"
#include "Net/EnumRawValue.h"

namespace {

// The two hubs have parallel routes, so many operations below come in pairs that differ only in
// this prefix and in the record types.
const QString kHF = QStringLiteral("/admin/api/hf/");
const QString kMS = QStringLiteral("/admin/api/ms/");
// The update check compares every local model with the hub, which takes a while.
constexpr double kUpdateCheckTimeout = 120;

// Both searches ask for the trending first twenty.
QList<QPair<QString, QString>> searchQuery(const QString& text, const QString& lastName, const QString& lastValue)
{
    // A search for llama gives q=llama, sort=trending and limit=20, followed by the one pair that
    // differs: model_format for searchHF, mlx_only for searchMS.
    return {{QStringLiteral("q"), text},
                {QStringLiteral("sort"), QStringLiteral("trending")},
                {QStringLiteral("limit"), QStringLiteral("20")},
            {lastName, lastValue}};
}

} // namespace

QCoro::Task<MSStatusResponse> VORNClient::getMSStatus()
{
    return request<MSStatusResponse>("GET", kMS + QStringLiteral("status"));
}

QCoro::Task<HFTaskListResponse> VORNClient::listHFTasks()
{
    return request<HFTaskListResponse>("GET", kHF + QStringLiteral("tasks"));
}

// Decodes into the same record as listHFTasks, so one piece of code can show the tasks of both
// hubs. A task does not carry over, though: its id has to go back to the calls of the hub that
// listed it.
QCoro::Task<HFTaskListResponse> VORNClient::listMSTasks()
{
    return request<HFTaskListResponse>("GET", kMS + QStringLiteral("tasks"));
}

// Without a value, files is passed on as absent, which is not the same as an empty list.
// startMSDownload has no such choice.
QCoro::Task<StartHFDownloadResponse> VORNClient::startHFDownload(QString repoId, QString hfToken,
                                                                 std::optional<QList<QString>> files)
{
    // The request is filled by position. The repository id and the token are both QStrings, so
    // swapping them would compile and send the token as the id.
    return post<StartHFDownloadResponse>(kHF + QStringLiteral("download"),
                                         StartHFDownloadRequest{std::move(repoId), std::move(hfToken), std::move(files)});
}

QCoro::Task<StartMSDownloadResponse> VORNClient::startMSDownload(QString modelId, QString msToken)
{
    return post<StartMSDownloadResponse>(kMS + QStringLiteral("download"),
                                         StartMSDownloadRequest{std::move(modelId), std::move(msToken)});
}

// Cancelling is a POST to cancel/ and removing a DELETE on task/. They are separate requests, and
// neither function calls the other.
QCoro::Task<SimpleStatusResponse> VORNClient::cancelHFDownload(QString taskId)
{
    return request<SimpleStatusResponse>("POST", idPath(kHF + QStringLiteral("cancel/"), taskId));
}

QCoro::Task<SimpleStatusResponse> VORNClient::cancelMSDownload(QString taskId)
{
    return request<SimpleStatusResponse>("POST", idPath(kMS + QStringLiteral("cancel/"), taskId));
}

// Takes the id of an existing task but answers with the type startHFDownload returns, so a caller
// can treat a retry like a fresh start.
QCoro::Task<StartHFDownloadResponse> VORNClient::retryHFDownload(QString taskId)
{
    return request<StartHFDownloadResponse>("POST", idPath(kHF + QStringLiteral("retry/"), taskId));
}

// Needs neither model id nor token from the caller; the task id is all that is sent.
QCoro::Task<StartMSDownloadResponse> VORNClient::retryMSDownload(QString taskId)
{
    return request<StartMSDownloadResponse>("POST", idPath(kMS + QStringLiteral("retry/"), taskId));
}

// Removes an entry of the task list. Deleting a model is deleteHFModel's work, which goes by model
// name.
QCoro::Task<SimpleStatusResponse> VORNClient::removeHFTask(QString taskId)
{
    return request<SimpleStatusResponse>("DELETE", idPath(kHF + QStringLiteral("task/"), taskId));
}

QCoro::Task<SimpleStatusResponse> VORNClient::removeMSTask(QString taskId)
{
    return request<SimpleStatusResponse>("DELETE", idPath(kMS + QStringLiteral("task/"), taskId));
}

// The format goes out as the text enumRawValue gives for it, in the last pair of the query.
QCoro::Task<HFSearchResponse> VORNClient::searchHF(QString query, HFModelFormat modelFormat)
{
    return request<HFSearchResponse>(
        "GET", kHF + QStringLiteral("search"),
        searchQuery(query, QStringLiteral("model_format"), enumRawValue(modelFormat)));
}

// The mlx_only flag is fixed to true here, whereas getMSRecommended leaves it to the caller. The
// results arrive in the same record as those of searchHF.
QCoro::Task<HFSearchResponse> VORNClient::searchMS(QString query)
{
    return request<HFSearchResponse>("GET", kMS + QStringLiteral("search"),
                                     searchQuery(query, QStringLiteral("mlx_only"), flagText(true)));
}

QCoro::Task<HFRecommendedResponse> VORNClient::getHFRecommended(HFModelFormat modelFormat)
{
    // The query is a named local so that it can be moved into the request, which is the last to
    // use it.
    Query query{{QStringLiteral("model_format"), enumRawValue(modelFormat)}};
    return request<HFRecommendedResponse>("GET", kHF + QStringLiteral("recommended"), std::move(query));
}

QCoro::Task<HFRecommendedResponse> VORNClient::getMSRecommended(bool mlxOnly)
{
    Query query{{QStringLiteral("mlx_only"), flagText(mlxOnly)}};
    return request<HFRecommendedResponse>("GET", kMS + QStringLiteral("recommended"), std::move(query));
}

QCoro::Task<ModelCardDTO> VORNClient::getHFModelCard(QString repoId)
{
    // The id travels as a query value and not in the path, so a slash in an id such as org/name
    // does not split the route. The parameter is repo_id here and model_id in getMSModelCard.
    Query query{{QStringLiteral("repo_id"), repoId}};
    return request<ModelCardDTO>("GET", kHF + QStringLiteral("model-info"), std::move(query));
}

QCoro::Task<ModelCardDTO> VORNClient::getMSModelCard(QString modelId)
{
    Query query{{QStringLiteral("model_id"), modelId}};
    return request<ModelCardDTO>("GET", kMS + QStringLiteral("model-info"), std::move(query));
}

QCoro::Task<HFLocalModelsResponse> VORNClient::listHFLocalModels()
{
    return request<HFLocalModelsResponse>("GET", kHF + QStringLiteral("models"));
}

// Here the name is part of the path. It goes through AdminAPI::modelIdSegments and not idPath,
// which the task ids use.
QCoro::Task<SimpleStatusResponse> VORNClient::deleteHFModel(QString modelName)
{
    return request<SimpleStatusResponse>(
        "DELETE", kHF + QStringLiteral("models/") + AdminAPI::modelIdSegments(modelName));
}

// Passes its own timeout as the third argument of post, which the other posts in this group leave
// out. The ids are sent as given, with no check for an empty list or for duplicates.
QCoro::Task<HFUpdateCheckResponse> VORNClient::checkHFUpdates(QList<QString> repoIds, QString hfToken)
{
    return post<HFUpdateCheckResponse>(kHF + QStringLiteral("updates"),
                                       HFUpdateCheckRequest{std::move(repoIds), std::move(hfToken)}, kUpdateCheckTimeout);
}
