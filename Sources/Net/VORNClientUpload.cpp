// Hub upload operations: uploadable models, token validation and upload tasks.
#include "Net/VORNClient.h"

#include "Net/OperationText.h"
#include "Net/DTO/HFUploadModelsResponse.h"
#include "Net/DTO/HFUploadStartRequest.h"
#include "Net/DTO/HFUploadStartResponse.h"
#include "Net/DTO/HFUploadTasksResponse.h"
#include "Net/DTO/HFValidateTokenRequest.h"
#include "Net/DTO/HFValidateTokenResponse.h"
#include "Net/DTO/SimpleStatusResponse.h"

namespace {

const QString kUpload = QStringLiteral("/admin/api/upload/");

} // namespace

QCoro::Task<HFUploadModelsResponse> VORNClient::listHFUploadModels()
{
    co_return co_await request<HFUploadModelsResponse>("GET", kUpload + QStringLiteral("zq-models"));
}

QCoro::Task<HFUploadTasksResponse> VORNClient::listHFUploadTasks()
{
    co_return co_await request<HFUploadTasksResponse>("GET", kUpload + QStringLiteral("tasks"));
}

QCoro::Task<HFValidateTokenResponse> VORNClient::validateHFToken(QString hfToken)
{
    HFValidateTokenRequest body{std::move(hfToken)};
    co_return co_await post<HFValidateTokenResponse>(kUpload + QStringLiteral("validate-token"), std::move(body));
}

QCoro::Task<HFUploadStartResponse> VORNClient::startHFUpload(HFUploadStartRequest body)
{
    co_return co_await post<HFUploadStartResponse>(kUpload + QStringLiteral("start"), std::move(body));
}

QCoro::Task<SimpleStatusResponse> VORNClient::cancelHFUploadTask(QString taskId)
{
    co_return co_await request<SimpleStatusResponse>("POST",
                                                     idPath(kUpload + QStringLiteral("cancel/"), taskId));
}

QCoro::Task<SimpleStatusResponse> VORNClient::removeHFUploadTask(QString taskId)
{
    co_return co_await request<SimpleStatusResponse>("DELETE",
                                                     idPath(kUpload + QStringLiteral("task/"), taskId));
}
