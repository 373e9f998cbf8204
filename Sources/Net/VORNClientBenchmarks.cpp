// Benchmark operations (throughput, long context, accuracy, ANE tuning) and the device record.
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
#include "Net/OperationText.h"
#include "Net/DTO/ANETuningCancelResponse.h"
#include "Net/DTO/ANETuningStartRequest.h"
#include "Net/DTO/ANETuningStartResponse.h"
#include "Net/DTO/ANETuningStatusResponse.h"
#include "Net/DTO/AccuracyQueueAddRequest.h"
#include "Net/DTO/AccuracyQueueStatus.h"
#include "Net/DTO/AccuracyResultsResponse.h"
#include "Net/DTO/BenchActiveResponse.h"
#include "Net/DTO/BenchCancelResponse.h"
#include "Net/DTO/BenchQueueResponse.h"
#include "Net/DTO/BenchResultsResponse.h"
#include "Net/DTO/BenchStartRequest.h"
#include "Net/DTO/BenchStartResponse.h"
#include "Net/DTO/ContextBenchStartRequest.h"
#include "Net/DTO/ContextBenchStartResponse.h"
#include "Net/DTO/ContextBenchStatusResponse.h"
#include "Net/DTO/DeviceInfoDTO.h"
#include "Net/DTO/SimpleStatusResponse.h"

namespace {

// Each prefix ends in a slash, so a route is made by appending a bare word, as in
// /admin/api/bench/ plus start, or by handing prefix, id and suffix to idPath. An appended word
// must not begin with a slash, or the path would hold two in a row.
const QString kBench = QStringLiteral("/admin/api/bench/");
const QString kContext = QStringLiteral("/admin/api/bench/context/");
// Lies below kBench, as the context and tuning prefixes do. A change to the common part has to be
// made in all four strings, since none is built from another.
const QString kAccuracy = QStringLiteral("/admin/api/bench/accuracy/");
const QString kTuning = QStringLiteral("/admin/api/bench/ane-tune/");

} // namespace

QCoro::Task<DeviceInfoDTO> VORNClient::getDeviceInfo()
{
    return request<DeviceInfoDTO>("GET", QStringLiteral("/admin/api/device-info"));
}

// Like the others here, this is a plain function and not a coroutine: it returns the task that
// post makes. The parameter and the joined path end with the call, so the task has to own whatever
// it uses later, which is why the body is moved in.
QCoro::Task<BenchStartResponse> VORNClient::startThroughputBench(BenchStartRequest body)
{
    return post<BenchStartResponse>(kBench + QStringLiteral("start"), std::move(body));
}

QCoro::Task<BenchActiveResponse> VORNClient::getActiveBench()
{
    return request<BenchActiveResponse>("GET", kBench + QStringLiteral("active"));
}

// Takes the id of a queue entry, while cancelBench and getBenchResults take the id of a benchmark.
QCoro::Task<BenchQueueResponse> VORNClient::removeThroughputQueue(QString queueId)
{
    return request<BenchQueueResponse>("DELETE", idPath(kBench + QStringLiteral("queue/"), queueId));
}

QCoro::Task<BenchCancelResponse> VORNClient::cancelBench(QString benchId)
{
    // For the id b7 the pieces are /admin/api/bench/, b7 and /cancel. The suffix brings its own
    // slash because the id does not end in one.
    return request<BenchCancelResponse>("POST", idPath(kBench, benchId, QStringLiteral("/cancel")));
}

QCoro::Task<BenchResultsResponse> VORNClient::getBenchResults(QString benchId)
{
    return request<BenchResultsResponse>("GET", idPath(kBench, benchId, QStringLiteral("/results")));
}

QCoro::Task<ContextBenchStartResponse> VORNClient::startContextBench(ContextBenchStartRequest body)
{
    return post<ContextBenchStartResponse>(kContext + QStringLiteral("start"), std::move(body));
}

// The status is read from the results route, so one call serves both for polling a run and for
// fetching its outcome.
QCoro::Task<ContextBenchStatusResponse> VORNClient::getContextBenchStatus(QString benchId)
{
    return request<ContextBenchStatusResponse>("GET", idPath(kContext, benchId, QStringLiteral("/results")));
}

QCoro::Task<BenchCancelResponse> VORNClient::cancelContextBench(QString benchId)
{
    return request<BenchCancelResponse>("POST", idPath(kContext, benchId, QStringLiteral("/cancel")));
}

QCoro::Task<AccuracyQueueStatus> VORNClient::getAccuracyQueueStatus()
{
    return request<AccuracyQueueStatus>("GET", kAccuracy + QStringLiteral("queue/status"));
}

QCoro::Task<AccuracyResultsResponse> VORNClient::listAccuracyResults()
{
    return request<AccuracyResultsResponse>("GET", kAccuracy + QStringLiteral("results"));
}

QCoro::Task<AccuracyQueueStatus> VORNClient::addAccuracyQueue(AccuracyQueueAddRequest body)
{
    return post<AccuracyQueueStatus>(kAccuracy + QStringLiteral("queue/add"), std::move(body));
}

// The entry is named by a number instead of an id, so the path comes from AdminAPI and not from
// idPath. The reply has the same type as those of getAccuracyQueueStatus and addAccuracyQueue, so
// a caller can handle all three alike.
QCoro::Task<AccuracyQueueStatus> VORNClient::removeAccuracyQueue(qint64 index)
{
    return request<AccuracyQueueStatus>("DELETE", AdminAPI::accuracyQueueRemove(index));
}

// Takes no id, unlike the other cancel calls: the request names no particular run.
QCoro::Task<SimpleStatusResponse> VORNClient::cancelAccuracyBench()
{
    return request<SimpleStatusResponse>("POST", kAccuracy + QStringLiteral("cancel"));
}

QCoro::Task<SimpleStatusResponse> VORNClient::resetAccuracyResults()
{
    return request<SimpleStatusResponse>("POST", kAccuracy + QStringLiteral("results/reset"));
}

QCoro::Task<ANETuningStartResponse> VORNClient::startANETuning(ANETuningStartRequest body)
{
    return post<ANETuningStartResponse>(kTuning + QStringLiteral("start"), std::move(body));
}

QCoro::Task<ANETuningStatusResponse> VORNClient::getANETuningResults(QString tuningId)
{
    return request<ANETuningStatusResponse>("GET", idPath(kTuning, tuningId, QStringLiteral("/results")));
}

// Expects a tuning id. Benchmark ids are plain QStrings too, so the compiler does not catch a
// mix-up.
QCoro::Task<ANETuningCancelResponse> VORNClient::cancelANETuning(QString tuningId)
{
    return request<ANETuningCancelResponse>("POST", idPath(kTuning, tuningId, QStringLiteral("/cancel")));
}
