#pragma once

#include "Net/AnyCodableJson.h"
#include "Net/RecordCoder.h"
#include "Net/RecordFields.h"
#include "Net/ReadReplies.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class AnyCodable;
class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;
struct ApplyProfileResponse;
struct ClearHotCacheResponse;
struct ClearSsdCacheResponse;
struct CreateProfileRequest;
struct CreateProfileResponse;
struct CreateSubKeyResponse;
struct CreateTemplateRequest;
struct CreateTemplateResponse;
struct DeleteResponse;
struct GenerationConfigDTO;
struct GlobalSettingsDTO;
struct GlobalSettingsPatch;
struct ListModelsResponse;
struct LoRAAdapterListResponse;
struct LogsDTO;
struct ModelSettingsPatch;
struct OptimalCandidatesDTO;
struct PrefillHelperCandidatesDTO;
struct PrefillHelperStatusDTO;
struct PrefillLendingDTO;
struct PresetBundleDTO;
struct ProfileListResponse;
struct SettingsApplyResultDTO;
struct SimpleStatusResponse;
struct StatsDTO;
struct TemplateListResponse;
struct UpdateGlobalSettingsResponse;
struct UpdateProfileRequest;
struct UpdateProfileResponse;
struct UpdateTemplateRequest;
struct UpdateTemplateResponse;
struct UsageHistoryDTO;
struct WebSearchTestRequest;
struct WebSearchTestResponse;

// Records of the hub, quantization, upload, benchmark and device operations.
enum class HFModelFormat;
struct ANETuningCancelResponse;
struct ANETuningStartRequest;
struct ANETuningStartResponse;
struct ANETuningStatusResponse;
struct AccuracyQueueAddRequest;
struct AccuracyQueueStatus;
struct AccuracyResultsResponse;
struct BenchActiveResponse;
struct BenchCancelResponse;
struct BenchQueueResponse;
struct BenchResultsResponse;
struct BenchStartRequest;
struct BenchStartResponse;
struct ContextBenchStartRequest;
struct ContextBenchStartResponse;
struct ContextBenchStatusResponse;
struct DeviceInfoDTO;
struct HFLocalModelsResponse;
struct HFRecommendedResponse;
struct HFSearchResponse;
struct HFTaskListResponse;
struct HFUpdateCheckResponse;
struct HFUploadModelsResponse;
struct HFUploadStartRequest;
struct HFUploadStartResponse;
struct HFUploadTasksResponse;
struct HFValidateTokenResponse;
struct MSStatusResponse;
struct ModelCardDTO;
struct StartHFDownloadResponse;
struct StartMSDownloadResponse;
struct ZQEstimateResponse;
struct ZQModelsResponse;
struct ZQStartRequest;
struct ZQStartResponse;
struct ZQTasksResponse;

// The one client of the server's administrative API. Every operation is one
// exchange through a single private pipeline: JSON bodies through the record
// coder, the session cookie in one cookie jar, one login with the API key and
// one repeat after a first 401, and the reply decoded as its record. Lives on
// the main thread; operations may overlap and keep no state between them.
//
// Failures: VORNClientError (status, URL, reply, login, `success: false`),
// VORNTransportError (connection, time-out), EncodingError and DecodingError;
// show any of them with vornDescription().
class VORNClient {
public:
    // `session` is used when given (not owned); otherwise the client builds its own.
    VORNClient(QString host, qint64 port, std::optional<QString> apiKey = {},
               QNetworkAccessManager* session = nullptr);
    ~VORNClient();
    VORNClient(const VORNClient&) = delete;
    VORNClient& operator=(const VORNClient&) = delete;

    // Read when a URL is built and when a first 401 arrives.
    const QString& host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    qint64 port() const { return m_port; }
    void setPort(qint64 port) { m_port = port; }
    const std::optional<QString>& apiKey() const { return m_apiKey; }
    void setApiKey(const std::optional<QString>& apiKey) { m_apiKey = apiKey; }
    // Seam for tests: every exchange's time-out is multiplied by this (1 in the application).
    void setTimeoutScale(double scale) { m_timeoutScale = scale; }

    // Models and their settings.
    QCoro::Task<ListModelsResponse> listModels();
    QCoro::Task<SimpleStatusResponse> loadModel(QString id);
    QCoro::Task<SimpleStatusResponse> unloadModel(QString id);
    QCoro::Task<SimpleStatusResponse> updateModelSettings(QString id, ModelSettingsPatch patch);
    QCoro::Task<SimpleStatusResponse> updateModelSettings(QString id, QMap<QString, AnyCodable> settings);
    QCoro::Task<SettingsApplyResultDTO> resetModelSettings(QString id);
    QCoro::Task<OptimalCandidatesDTO> listOptimalCandidates(QString id);
    QCoro::Task<SettingsApplyResultDTO> applyOptimalCandidate(QString id, QString benchmarkId);
    QCoro::Task<SettingsApplyResultDTO> applyRecipe(QString id, QString recipe);
    QCoro::Task<GenerationConfigDTO> getGenerationConfig(QString id);
    QCoro::Task<LoRAAdapterListResponse> listLoRAAdapters(QString id);
    QCoro::Task<SimpleStatusResponse> importPellixSidecar(QString id);

    // Profiles, templates and the preset bundle.
    QCoro::Task<ProfileListResponse> listModelProfiles(QString id);
    QCoro::Task<CreateProfileResponse> createModelProfile(QString id, CreateProfileRequest body);
    QCoro::Task<UpdateProfileResponse> updateModelProfile(QString id, QString name, UpdateProfileRequest body);
    QCoro::Task<DeleteResponse> deleteModelProfile(QString id, QString name);
    QCoro::Task<ApplyProfileResponse> applyProfileToModel(QString id, QString name);
    QCoro::Task<TemplateListResponse> listProfileTemplates();
    QCoro::Task<CreateTemplateResponse> createProfileTemplate(CreateTemplateRequest body);
    QCoro::Task<UpdateTemplateResponse> updateProfileTemplate(QString name, UpdateTemplateRequest body);
    QCoro::Task<DeleteResponse> deleteProfileTemplate(QString name);
    QCoro::Task<ApplyProfileResponse> applyTemplateToModel(QString id, QString name);
    QCoro::Task<PresetBundleDTO> refreshPresetBundle();

    // Server settings and housekeeping.
    QCoro::Task<GlobalSettingsDTO> getGlobalSettings();
    QCoro::Task<GlobalSettingsDTO> getGlobalSettingsDefaults();
    QCoro::Task<UpdateGlobalSettingsResponse> updateGlobalSettings(GlobalSettingsPatch patch);
    QCoro::Task<SimpleStatusResponse> setupApiKey(QString key, QString confirm);
    QCoro::Task<CreateSubKeyResponse> createSubKey(QString key, QString name);
    QCoro::Task<SimpleStatusResponse> deleteSubKey(QString key);
    QCoro::Task<QString> revealApiKey();
    QCoro::Task<StatsDTO> getStats(QString scope, QString model);
    QCoro::Task<UsageHistoryDTO> getUsage(QString range, QString model);
    QCoro::Task<SimpleStatusResponse> clearStats();
    QCoro::Task<SimpleStatusResponse> clearAlltimeStats();
    QCoro::Task<ClearSsdCacheResponse> clearSsdCache();
    QCoro::Task<ClearHotCacheResponse> clearHotCache();
    QCoro::Task<LogsDTO> getLogs(qint64 lines, std::optional<QString> file = {});
    QCoro::Task<PrefillHelperCandidatesDTO> prefillHelperCandidates(QString id);
    QCoro::Task<PrefillHelperStatusDTO> prefillHelperStatus(QString id);
    QCoro::Task<PrefillHelperStatusDTO> prefillHelperAction(QString id, QString action);
    QCoro::Task<PrefillLendingDTO> getPrefillLending();
    QCoro::Task<PrefillLendingDTO> stopPrefillLending();
    QCoro::Task<WebSearchTestResponse> testWebSearch(WebSearchTestRequest request);

    // Hub downloads and model cards: Hugging Face (hf) and ModelScope (ms).
    QCoro::Task<MSStatusResponse> getMSStatus();
    QCoro::Task<HFTaskListResponse> listHFTasks();
    QCoro::Task<HFTaskListResponse> listMSTasks();
    QCoro::Task<StartHFDownloadResponse> startHFDownload(QString repoId, QString hfToken,
                                                         std::optional<QList<QString>> files = {});
    QCoro::Task<StartMSDownloadResponse> startMSDownload(QString modelId, QString msToken);
    QCoro::Task<SimpleStatusResponse> cancelHFDownload(QString taskId);
    QCoro::Task<SimpleStatusResponse> cancelMSDownload(QString taskId);
    QCoro::Task<StartHFDownloadResponse> retryHFDownload(QString taskId);
    QCoro::Task<StartMSDownloadResponse> retryMSDownload(QString taskId);
    QCoro::Task<SimpleStatusResponse> removeHFTask(QString taskId);
    QCoro::Task<SimpleStatusResponse> removeMSTask(QString taskId);
    QCoro::Task<HFSearchResponse> searchHF(QString query, HFModelFormat modelFormat);
    QCoro::Task<HFSearchResponse> searchMS(QString query);
    QCoro::Task<HFRecommendedResponse> getHFRecommended(HFModelFormat modelFormat);
    QCoro::Task<HFRecommendedResponse> getMSRecommended(bool mlxOnly);
    QCoro::Task<ModelCardDTO> getHFModelCard(QString repoId);
    QCoro::Task<ModelCardDTO> getMSModelCard(QString modelId);
    QCoro::Task<HFLocalModelsResponse> listHFLocalModels();
    QCoro::Task<SimpleStatusResponse> deleteHFModel(QString modelName);
    QCoro::Task<HFUpdateCheckResponse> checkHFUpdates(QList<QString> repoIds, QString hfToken);  // waits 120 s

    // Zq quantization.
    QCoro::Task<ZQModelsResponse> listZQModels();
    QCoro::Task<ZQTasksResponse> listZQTasks();
    QCoro::Task<ZQEstimateResponse> getZQEstimate(QString modelPath, double zqLevel, bool preserveMtp,
                                                  bool preserveNgramTable, bool textOnly, QString dtype);
    QCoro::Task<ZQStartResponse> startZQQuantization(ZQStartRequest body);
    QCoro::Task<SimpleStatusResponse> cancelZQTask(QString taskId);
    QCoro::Task<SimpleStatusResponse> removeZQTask(QString taskId);

    // Upload to Hugging Face.
    QCoro::Task<HFUploadModelsResponse> listHFUploadModels();
    QCoro::Task<HFUploadTasksResponse> listHFUploadTasks();
    QCoro::Task<HFValidateTokenResponse> validateHFToken(QString hfToken);
    QCoro::Task<HFUploadStartResponse> startHFUpload(HFUploadStartRequest body);
    QCoro::Task<SimpleStatusResponse> cancelHFUploadTask(QString taskId);
    QCoro::Task<SimpleStatusResponse> removeHFUploadTask(QString taskId);

    // Device, throughput and long-context benchmarks.
    QCoro::Task<DeviceInfoDTO> getDeviceInfo();
    QCoro::Task<BenchStartResponse> startThroughputBench(BenchStartRequest body);
    QCoro::Task<BenchActiveResponse> getActiveBench();
    QCoro::Task<BenchQueueResponse> removeThroughputQueue(QString queueId);
    QCoro::Task<BenchCancelResponse> cancelBench(QString benchId);
    QCoro::Task<BenchResultsResponse> getBenchResults(QString benchId);
    QCoro::Task<ContextBenchStartResponse> startContextBench(ContextBenchStartRequest body);
    QCoro::Task<ContextBenchStatusResponse> getContextBenchStatus(QString benchId);
    QCoro::Task<BenchCancelResponse> cancelContextBench(QString benchId);

    // Accuracy benchmark.
    QCoro::Task<AccuracyQueueStatus> getAccuracyQueueStatus();
    QCoro::Task<AccuracyResultsResponse> listAccuracyResults();
    QCoro::Task<AccuracyQueueStatus> addAccuracyQueue(AccuracyQueueAddRequest body);
    QCoro::Task<AccuracyQueueStatus> removeAccuracyQueue(qint64 index);
    QCoro::Task<SimpleStatusResponse> cancelAccuracyBench();
    QCoro::Task<SimpleStatusResponse> resetAccuracyResults();

    // ANE tuning.
    QCoro::Task<ANETuningStartResponse> startANETuning(ANETuningStartRequest body);
    QCoro::Task<ANETuningStatusResponse> getANETuningResults(QString tuningId);
    QCoro::Task<ANETuningCancelResponse> cancelANETuning(QString tuningId);

private:
    using Query = QList<QPair<QString, QString>>;

    // What one exchange sends; the repeat after a login sends it again unchanged.
    struct Exchange {
        QByteArray method;
        QString path;           // URL form: identifiers already encoded by AdminAPI
        Query query;            // names and values as they are; encoded here
        std::optional<QByteArray> body;
        std::optional<double> timeoutSeconds;  // none: 60 seconds
    };

    struct Finished {
        int status = 0;
        QByteArray body;
    };

    struct LoginReq {
        QString apiKey;
        bool remember = true;
        VORN_RECORD(LoginReq, apiKey, remember)
    };

    // Coroutines here await only named values: g++ 12 may destroy a temporary
    // that stands inside a co_await operand twice. Operations are therefore plain
    // functions that return the pipeline's task.
    template<class Reply>
    QCoro::Task<Reply> request(QByteArray method, QString path, Query query = {},
                               std::optional<QByteArray> body = {}, std::optional<double> timeoutSeconds = {})
    {
        Exchange exchange{std::move(method), std::move(path), std::move(query), std::move(body), timeoutSeconds};
        auto sending = send(std::move(exchange));
        const QJsonValue json = co_await std::move(sending);
        Reply reply = RecordCoder::decode<Reply>(json);
        if constexpr (!RepliesReadByCallers::contains<Reply>)
            raiseIfRefused(json);
        co_return reply;
    }

    template<class Reply, class Body>
    QCoro::Task<Reply> post(QString path, Body body, std::optional<double> timeoutSeconds = {})
    {
        return withBody<Reply>("POST", std::move(path), std::move(body), timeoutSeconds);
    }

    template<class Reply, class Body>
    QCoro::Task<Reply> put(QString path, Body body)
    {
        return withBody<Reply>("PUT", std::move(path), std::move(body), std::nullopt);
    }

    template<class Reply, class Body>
    QCoro::Task<Reply> deleteWithBody(QString path, Body body)
    {
        return withBody<Reply>("DELETE", std::move(path), std::move(body), std::nullopt);
    }

    // Encodes before anything is sent. A coroutine, so that an encoding failure
    // is the task's error like every other failure, not a throw out of the call.
    template<class Reply, class Body>
    QCoro::Task<Reply> withBody(QByteArray method, QString path, Body body, std::optional<double> timeoutSeconds)
    {
        std::optional<QByteArray> encoded = RecordCoder::encode(body);
        auto requesting = request<Reply>(std::move(method), std::move(path), Query(), std::move(encoded), timeoutSeconds);
        Reply reply = co_await std::move(requesting);
        co_return reply;
    }

    // A profile or template body: its settings keep their number kinds (0.0 stays a real).
    template<class Reply, class Body>
    QCoro::Task<Reply> withSettings(QByteArray method, QString path, Body body)
    {
        std::optional<QByteArray> encoded =
            AnyCodableJson::compactWithSettings(RecordCoder::encodeValue(body).toObject(), body.settings);
        auto requesting = request<Reply>(std::move(method), std::move(path), Query(), std::move(encoded));
        Reply reply = co_await std::move(requesting);
        co_return reply;
    }

    // VORNClientError::rejected with the server's message for `success: false`.
    static void raiseIfRefused(const QJsonValue& json);
    // The pipeline up to the parsed JSON of a 2xx reply.
    QCoro::Task<QJsonValue> send(Exchange exchange, bool isRetry = false);
    // The same up to the body of the 2xx reply, unparsed.
    QCoro::Task<QByteArray> sendForBody(Exchange exchange, bool isRetry = false);
    QCoro::Task<> login(QString apiKey);
    QCoro::Task<Finished> perform(const QNetworkRequest& request, const QByteArray& method,
                                  const std::optional<QByteArray>& body);
    QUrl url(const QString& path, const Query& query) const;
    int timeoutMs(std::optional<double> seconds) const;

    QString m_host;
    qint64 m_port;
    std::optional<QString> m_apiKey;
    double m_timeoutScale = 1;
    std::unique_ptr<QNetworkAccessManager> m_ownSession;
    QNetworkAccessManager* m_session;
};
