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

// Common prefix of the upload endpoints; its closing slash lets each method append a bare segment.
const QString kUpload = QStringLiteral("/admin/api/upload/");

} // namespace

QCoro::Task<HFUploadModelsResponse> VORNClient::listHFUploadModels()
{
    return request<HFUploadModelsResponse>("GET", kUpload + QStringLiteral("zq-models"));
}

QCoro::Task<HFUploadTasksResponse> VORNClient::listHFUploadTasks()
{
    return request<HFUploadTasksResponse>("GET", kUpload + QStringLiteral("tasks"));
}

QCoro::Task<HFValidateTokenResponse> VORNClient::validateHFToken(QString hfToken)
{
    // The token travels in the request body, not in the path.
    return post<HFValidateTokenResponse>(kUpload + QStringLiteral("validate-token"),
                                         HFValidateTokenRequest{std::move(hfToken)});
}

QCoro::Task<HFUploadStartResponse> VORNClient::startHFUpload(HFUploadStartRequest body)
{
    // This is no coroutine itself: the body is moved into post, and the task that post returns
    // goes straight to the caller.
    return post<HFUploadStartResponse>(kUpload + QStringLiteral("start"), std::move(body));
}

QCoro::Task<SimpleStatusResponse> VORNClient::cancelHFUploadTask(QString taskId)
{
    // The id in the path is all this POST passes to name the task; idPath joins it to the prefix.
    return request<SimpleStatusResponse>("POST", idPath(kUpload + QStringLiteral("cancel/"), taskId));
}

QCoro::Task<SimpleStatusResponse> VORNClient::removeHFUploadTask(QString taskId)
{
    // Works on the singular "task/" path with an id, while the list is read from "tasks".
    return request<SimpleStatusResponse>("DELETE", idPath(kUpload + QStringLiteral("task/"), taskId));
}
