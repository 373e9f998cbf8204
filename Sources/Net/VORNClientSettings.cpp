// Server settings and housekeeping operations.
#include "Net/VORNClient.h"

#include "Net/AdminAPI.h"
#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateSubKeyRequest.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/DTO/DeleteSubKeyRequest.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/PrefillHelperCandidatesDTO.h"
#include "Net/DTO/PrefillHelperStatusDTO.h"
#include "Net/DTO/PrefillLendingDTO.h"
#include "Net/DTO/RevealApiKeyResponse.h"
#include "Net/DTO/SetupApiKeyRequest.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/UsageHistoryDTO.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"

namespace {

// Used as it stands for reading and for updating; the defaults are read from the path below it.
const QString kGlobalSettings = QStringLiteral("/admin/api/global-settings");
// Creating and deleting a key share this path; the verb and the body tell them apart.
const QString kSubKeys = QStringLiteral("/admin/api/sub-keys");
// Passed to post by testWebSearch only; the other operations here give no timeout of their own.
constexpr double kWebSearchTimeoutSeconds = 60;

} // namespace

QCoro::Task<GlobalSettingsDTO> VORNClient::getGlobalSettings()
{
    return request<GlobalSettingsDTO>("GET", kGlobalSettings);
}

QCoro::Task<GlobalSettingsDTO> VORNClient::getGlobalSettingsDefaults()
{
    return request<GlobalSettingsDTO>("GET", kGlobalSettings + QStringLiteral("/defaults"));
}

// Sends a patch by POST, while model settings are changed by PUT.
QCoro::Task<UpdateGlobalSettingsResponse> VORNClient::updateGlobalSettings(GlobalSettingsPatch patch)
{
    return post<UpdateGlobalSettingsResponse>(kGlobalSettings, std::move(patch));
}

// Both entries are sent as they are. They are not compared here, so a caller that wants to report
// a mismatch early has to check before calling.
QCoro::Task<SimpleStatusResponse> VORNClient::setupApiKey(QString key, QString confirm)
{
    return post<SimpleStatusResponse>(QStringLiteral("/admin/api/setup-api-key"),
                                      SetupApiKeyRequest{std::move(key), std::move(confirm)});
}

QCoro::Task<CreateSubKeyResponse> VORNClient::createSubKey(QString key, QString name)
{
    return post<CreateSubKeyResponse>(kSubKeys, CreateSubKeyRequest{std::move(key), std::move(name)});
}

// The key goes into the body of the DELETE and not into the path, which keeps it out of the URL.
// That is why deleteWithBody is used instead of request.
QCoro::Task<SimpleStatusResponse> VORNClient::deleteSubKey(QString key)
{
    return deleteWithBody<SimpleStatusResponse>(kSubKeys, DeleteSubKeyRequest{std::move(key)});
}

// A coroutine because it unwraps the reply: callers get the key alone and not the record around
// it.
QCoro::Task<QString> VORNClient::revealApiKey()
{
    auto revealing = request<RevealApiKeyResponse>("POST", QStringLiteral("/admin/api/auth/api-key"));
    const RevealApiKeyResponse reply = co_await std::move(revealing);
    co_return reply.apiKey;
}

// Both values are always sent, so an empty model goes out as an empty parameter, whereas getLogs
// leaves an empty file out.
QCoro::Task<StatsDTO> VORNClient::getStats(QString scope, QString model)
{
    Query query{{QStringLiteral("scope"), scope}, {QStringLiteral("model"), model}};
    return request<StatsDTO>("GET", QStringLiteral("/admin/api/stats"), std::move(query));
}

QCoro::Task<UsageHistoryDTO> VORNClient::getUsage(QString range, QString model)
{
    Query query{{QStringLiteral("range"), range}, {QStringLiteral("model"), model}};
    return request<UsageHistoryDTO>("GET", QStringLiteral("/admin/api/usage"), std::move(query));
}

QCoro::Task<SimpleStatusResponse> VORNClient::clearStats()
{
    return request<SimpleStatusResponse>("POST", QStringLiteral("/admin/api/stats/clear"));
}

// Has a route of its own next to clearStats. Neither calls the other, so clearing both takes two
// requests.
QCoro::Task<SimpleStatusResponse> VORNClient::clearAlltimeStats()
{
    return request<SimpleStatusResponse>("POST", QStringLiteral("/admin/api/stats/clear-alltime"));
}

QCoro::Task<ClearSsdCacheResponse> VORNClient::clearSsdCache()
{
    return request<ClearSsdCacheResponse>("POST", QStringLiteral("/admin/api/ssd-cache/clear"));
}

QCoro::Task<ClearHotCacheResponse> VORNClient::clearHotCache()
{
    return request<ClearHotCacheResponse>("POST", QStringLiteral("/admin/api/hot-cache/clear"));
}

// The line count is sent without a range check. With 200 and no file the query is just lines=200;
// with server.log it gains file=server.log.
QCoro::Task<LogsDTO> VORNClient::getLogs(qint64 lines, std::optional<QString> file)
{
    Query query{{QStringLiteral("lines"), QString::number(lines)}};
    // A missing and an empty name are treated alike, and the parameter is left out in both cases.
    if (file && !file->isEmpty())
        query.append({QStringLiteral("file"), *file});
    return request<LogsDTO>("GET", QStringLiteral("/admin/api/logs"), std::move(query));
}

// The model id is a query value here, while the status and action calls put it in the path.
QCoro::Task<PrefillHelperCandidatesDTO> VORNClient::prefillHelperCandidates(QString id)
{
    Query query{{QStringLiteral("model_id"), id}};
    return request<PrefillHelperCandidatesDTO>("GET", AdminAPI::prefillHelperCandidates(), std::move(query));
}

QCoro::Task<PrefillHelperStatusDTO> VORNClient::prefillHelperStatus(QString id)
{
    return request<PrefillHelperStatusDTO>("GET", AdminAPI::prefillHelperModel(id));
}

QCoro::Task<PrefillHelperStatusDTO> VORNClient::prefillHelperAction(QString id, QString action)
{
    // The action is appended as one more path part after the model's own path, so start ends the
    // route in /start. It passes through AdminAPI::segment because it is text from the caller and
    // not a fixed suffix.
    return request<PrefillHelperStatusDTO>(
        "POST", AdminAPI::prefillHelperModel(id) + QLatin1Char('/') + AdminAPI::segment(action));
}

QCoro::Task<PrefillLendingDTO> VORNClient::getPrefillLending()
{
    return request<PrefillLendingDTO>("GET", AdminAPI::prefillLending());
}

// Answers with the same record as getPrefillLending, so a caller can show the new state without
// asking again.
QCoro::Task<PrefillLendingDTO> VORNClient::stopPrefillLending()
{
    return request<PrefillLendingDTO>("POST", AdminAPI::prefillLendingStop());
}

// The parameter hides the member function template request inside this body, so a call to
// request<...> would not compile here. post has no such clash.
QCoro::Task<WebSearchTestResponse> VORNClient::testWebSearch(WebSearchTestRequest request)
{
    return post<WebSearchTestResponse>(QStringLiteral("/admin/api/web-search/test"), std::move(request),
                                       kWebSearchTimeoutSeconds);
}
