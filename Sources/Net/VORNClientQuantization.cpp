// Zq quantization operations.
#include "Net/VORNClient.h"

#include "Net/OperationText.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/ZQEstimateResponse.h"
#include "Net/DTO/ZQModelsResponse.h"
#include "Net/DTO/ZQStartRequest.h"
#include "Net/DTO/ZQStartResponse.h"
#include "Net/DTO/ZQTasksResponse.h"

namespace {

// Ends in a slash, so the route words and the id prefixes such as cancel/ are appended without
// one.
const QString kZQ = QStringLiteral("/admin/api/zq/");

} // namespace

QCoro::Task<ZQModelsResponse> VORNClient::listZQModels()
{
    return request<ZQModelsResponse>("GET", kZQ + QStringLiteral("models"));
}

QCoro::Task<ZQTasksResponse> VORNClient::listZQTasks()
{
    return request<ZQTasksResponse>("GET", kZQ + QStringLiteral("tasks"));
}

// Only asks for figures, so everything goes into the query of a GET and no body is sent. The three
// flags stand side by side as bools; a swapped pair would compile and silently ask about another
// setup.
QCoro::Task<ZQEstimateResponse> VORNClient::getZQEstimate(QString modelPath, double zqLevel, bool preserveMtp,
                                                          bool preserveNgramTable, bool textOnly, QString dtype)
{
    // The query holds only text, so the level goes through zqLevelText and each flag through
    // flagText. All six pairs are sent, even when a flag is false or a string is empty.
    Query query{{QStringLiteral("model_path"), modelPath},
                {QStringLiteral("zq_level"), zqLevelText(zqLevel)},
                {QStringLiteral("preserve_mtp"), flagText(preserveMtp)},
                {QStringLiteral("preserve_ngram_table"), flagText(preserveNgramTable)},
                {QStringLiteral("text_only"), flagText(textOnly)},
                {QStringLiteral("dtype"), dtype}};
    return request<ZQEstimateResponse>("GET", kZQ + QStringLiteral("estimate"), std::move(query));
}

QCoro::Task<ZQStartResponse> VORNClient::startZQQuantization(ZQStartRequest body)
{
    return post<ZQStartResponse>(kZQ + QStringLiteral("start"), std::move(body));
}

// Cancelling and removing are separate requests on separate routes, and this one does not remove
// the task from the list.
QCoro::Task<SimpleStatusResponse> VORNClient::cancelZQTask(QString taskId)
{
    return request<SimpleStatusResponse>("POST", idPath(kZQ + QStringLiteral("cancel/"), taskId));
}

QCoro::Task<SimpleStatusResponse> VORNClient::removeZQTask(QString taskId)
{
    return request<SimpleStatusResponse>("DELETE", idPath(kZQ + QStringLiteral("task/"), taskId));
}
