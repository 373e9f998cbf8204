#pragma once

#include "AppView/ViewModels/Common/RefusedField.h"
#include "Config/Keychain.h"
#include "Net/DTO/HFOrgInfo.h"
#include "Net/DTO/HFUploadModelInfo.h"
#include "Net/DTO/HFUploadStartRequest.h"
#include "Net/DTO/HFUploadTaskDTO.h"
#include "Net/DTO/ZQEstimateResponse.h"
#include "Net/DTO/ZQModelInfo.h"
#include "Net/DTO/ZQTaskDTO.h"
#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class VORNClient;

// The state behind the Quantization screen: the form of one quantization,
// the server's model lists with a debounced size and memory estimate, the
// quantization and hub-upload task lists polled while the screen is shown,
// and the hub upload flow with its token in the user's keyring. The screen
// owns it. Main thread only; every setter and list notifies only on a change.
class QuantizationScreenVM : public QObject {
    Q_OBJECT

public:
    // The pauses of the screen's timers; tests shorten them.
    struct Timing {
        std::chrono::milliseconds activePoll{2000};
        std::chrono::milliseconds idlePoll{6000};
        std::chrono::milliseconds estimateDebounce{300};
        std::chrono::milliseconds successClear{5000};
    };
    // Where the hub token is kept: the keyring item, or a stand-in for tests.
    // A read and a store are each waited for at most `deadline`; a store
    // answered later tells its `late` outcome.
    struct TokenStore {
        using LateOutcome = std::function<void(Keychain::WriteResult)>;
        std::function<QCoro::Task<Keychain::Reading>()> read;
        std::function<QCoro::Task<Keychain::WriteResult>(QString token, LateOutcome late)> write;
        static TokenStore keychain(std::chrono::milliseconds deadline = Keychain::promptDeadline);
    };
    // What the keyring is doing or did with the token: reading the stored one
    // (unread: no answer in time), or storing the last validated one.
    enum class TokenStorage { none, reading, unread, storing, stored, refused, timedOut };

    static constexpr double levelValues[] = {2, 2.5, 2.7, 2.8, 3, 3.5, 4, 5, 6, 8};

    // The screen's timers and the keyring.
    explicit QuantizationScreenVM(QObject* parent = nullptr);
    QuantizationScreenVM(Timing timing, TokenStore tokens, QObject* parent = nullptr);
    ~QuantizationScreenVM() override;

    // The form.
    const QString& selectedModelPath() const { return m_selectedModelPath; }
    void setSelectedModelPath(const QString& path);
    const QString& sensitivityModelPath() const { return m_sensitivityModelPath; }
    void setSensitivityModelPath(const QString& path);
    double zqLevel() const { return m_zqLevel; }
    void setZqLevel(double level);
    bool textOnly() const { return m_textOnly; }
    void setTextOnly(bool on);
    bool preserveMtp() const { return m_preserveMtp; }
    void setPreserveMtp(bool on);
    bool preserveNgram() const { return m_preserveNgram; }
    void setPreserveNgram(bool on);
    const QString& dtype() const { return m_dtype; }
    void setDtype(const QString& dtype);
    bool enhanced() const { return m_enhanced; }
    void setEnhanced(bool on);
    bool hadamard() const { return m_hadamard; }
    void setHadamard(bool on);
    bool imatrixReuseCache() const { return m_imatrixReuseCache; }
    void setImatrixReuseCache(bool on);
    const QString& imatrixCachePath() const { return m_imatrixCachePath; }
    void setImatrixCachePath(const QString& path);
    bool imatrixStrict() const { return m_imatrixStrict; }
    void setImatrixStrict(bool on);
    bool advancedOpen() const { return m_advancedOpen; }
    void setAdvancedOpen(bool open);

    // The server's lists and the estimate.
    const QList<ZQModelInfo>& models() const { return m_models; }
    const QList<ZQModelInfo>& allModels() const { return m_allModels; }
    bool modelsLoaded() const { return m_modelsLoaded; }
    const std::optional<ZQEstimateResponse>& estimate() const { return m_estimate; }
    const QList<ZQTaskDTO>& tasks() const { return m_tasks; }
    const QList<HFUploadTaskDTO>& uploadTasks() const { return m_uploadTasks; }
    const QList<HFUploadModelInfo>& uploadCandidateModels() const { return m_uploadCandidateModels; }

    // The upload flow.
    const std::optional<ZQTaskDTO>& uploadTarget() const { return m_uploadTarget; }
    void setUploadTarget(const std::optional<ZQTaskDTO>& task);
    const QString& uploadToken() const { return m_uploadToken; }
    void setUploadToken(const QString& token);
    const std::optional<QString>& uploadValidatedUsername() const { return m_uploadValidatedUsername; }
    const QList<HFOrgInfo>& uploadOrgs() const { return m_uploadOrgs; }
    const QString& uploadNamespace() const { return m_uploadNamespace; }
    void setUploadNamespace(const QString& owner);
    bool isValidatingToken() const { return m_isValidatingToken; }
    // Set once the server has validated the token; the validation's result
    // shows meanwhile. An edit of the token forgets it.
    TokenStorage uploadTokenStorage() const { return m_uploadTokenStorage; }
    // The token row's note: where the token is kept, that the keyring is
    // still reading or storing it, or that it refused it or did not answer
    // (then uploadTokenNotStored()).
    QString uploadTokenNote() const;
    bool uploadTokenNotStored() const;
    // Every text uploadTokenNote() may give.
    static QStringList uploadTokenNotes();
    const std::optional<QString>& lastUploadError() const { return m_lastUploadError; }
    // The key of the upload sheet's field the last upload error belongs to, or
    // empty: the token's (uploadTokenField()) or the repository's (uploadRepoField()).
    const QString& uploadRefusedField() const { return m_uploadRefused.key(); }
    static QString uploadTokenField() { return QStringLiteral("hf_token"); }
    static QString uploadRepoField() { return QStringLiteral("repo_id"); }
    // The user changed the sheet's field `key`: a refusal of it no longer marks it.
    void uploadFieldEdited(const QString& key);

    // The banners.
    bool isStarting() const { return m_isStarting; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    const std::optional<QString>& lastSuccess() const { return m_lastSuccess; }

    // Derived from the form, read afresh each time.
    const ZQModelInfo* sourceModel() const;
    QList<ZQModelInfo> sensitivityCandidates() const;
    bool selectedSupportsZqh() const;
    QString variantSuffix() const;
    QString memoryText() const;
    // "4" for a whole level, otherwise the shortest text that reads back ("2.5").
    static QString levelText(double level);

    // The estimate for the current form, 0.3 s after the last call.
    void scheduleEstimateRefresh(VORNClient* client);
    void startQuantization(VORNClient* client);

    // With the screen: the initial loads, then polling until stop(). The
    // stored token is read beside them: the lists never wait on the keyring.
    QCoro::Task<> start(VORNClient* client);
    void stop();
    bool isPolling() const { return m_poller.isRunning(); }

    void cancelTask(const QString& taskId, VORNClient* client);
    void removeTask(const QString& taskId, VORNClient* client);
    void cancelUpload(const QString& taskId, VORNClient* client);
    void removeUpload(const QString& taskId, VORNClient* client);

    // Ends as soon as the server has answered; a validated token is then
    // stored in the background (uploadTokenStorage()).
    QCoro::Task<> validateUploadToken(VORNClient* client);
    // The request of the upload sheet: the target's output under the chosen
    // owner, `repoName` trimmed of spaces and tabs, the token trimmed.
    HFUploadStartRequest uploadRequest(const QString& repoName, const QString& readmeSourcePath,
                                       bool redownloadNotice, bool isPrivate) const;
    QCoro::Task<> startUpload(HFUploadStartRequest body, VORNClient* client);
    // A repository name as the request carries it: spaces and tabs trimmed, line breaks kept.
    static QString trimmedRepoName(const QString& repoName);

signals:
    void formChanged();
    void modelsChanged();  // models, allModels, modelsLoaded
    void estimateChanged();
    void tasksChanged();
    void uploadTasksChanged();
    void uploadChanged();  // target, token, validation, its storage, owner, candidates, lastUploadError
    void bannersChanged(); // isStarting, lastError, lastSuccess

private:
    QCoro::Task<> loadModels();
    QCoro::Task<> loadTasks();
    QCoro::Task<> loadUploadCandidates();
    QCoro::Task<> loadUploadTasks();
    template<typename Reply, typename Apply>
    QCoro::Task<> fetchQuietly(QCoro::Task<Reply> (VORNClient::*fetch)(), ReplyOrder& order, Apply apply);
    QCoro::Task<> pollOnce();
    void startPollingIfNeeded();
    QCoro::Task<> fetchEstimate(quint64 generation, VORNClient* client);
    QCoro::Task<> runStart(VORNClient* client);
    QCoro::Task<> runTaskAction(bool cancel, QString taskId, VORNClient* client);
    QCoro::Task<> runUploadAction(bool cancel, QString taskId, VORNClient* client);
    bool anyTaskActive() const;
    QCoro::Task<> readStoredToken();
    QCoro::Task<> storeUploadToken(QString token);
    void setUploadTokenStorage(TokenStorage storage);

    template<typename T>
    void setForm(T& field, const T& value);
    void setLastError(std::optional<QString> text);
    void setLastSuccess(std::optional<QString> text);
    void setStarting(bool starting);
    void setLastUploadError(std::optional<QString> text);

    Timing m_timing;
    TokenStore m_tokens;

    QString m_selectedModelPath;
    QString m_sensitivityModelPath;
    double m_zqLevel = 4;
    bool m_textOnly = false;
    bool m_preserveMtp = false;
    bool m_preserveNgram = false;
    QString m_dtype = QStringLiteral("bfloat16");
    bool m_enhanced = false;
    bool m_hadamard = false;
    bool m_imatrixReuseCache = true;
    QString m_imatrixCachePath;
    bool m_imatrixStrict = false;
    bool m_advancedOpen = false;

    QList<ZQModelInfo> m_models;
    QList<ZQModelInfo> m_allModels;
    bool m_modelsLoaded = false;
    std::optional<ZQEstimateResponse> m_estimate;
    QList<ZQTaskDTO> m_tasks;
    QList<HFUploadTaskDTO> m_uploadTasks;
    // Polls and actions both reload these lists; an older reply is dropped.
    ReplyOrder m_taskOrder;
    ReplyOrder m_uploadTaskOrder;
    ReplyOrder m_uploadCandidateOrder;
    QList<HFUploadModelInfo> m_uploadCandidateModels;

    std::optional<ZQTaskDTO> m_uploadTarget;
    QString m_uploadToken;
    std::optional<QString> m_uploadValidatedUsername;
    QList<HFOrgInfo> m_uploadOrgs;
    QString m_uploadNamespace;
    bool m_isValidatingToken = false;
    TokenStorage m_uploadTokenStorage = TokenStorage::none;
    // A read or store still waiting when the token is validated again or edited is older news.
    ReplyOrder m_tokenStoreOrder;
    std::optional<QString> m_lastUploadError;
    RefusedField m_uploadRefused;

    bool m_isStarting = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;

    // The client of the last start; not owned (it lives in AppServices).
    VORNClient* m_client = nullptr;
    quint64 m_estimateGeneration = 0;
    QTimer m_estimateTimer;
    VORNClient* m_estimateClient = nullptr;
    QTimer m_successClear;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};
