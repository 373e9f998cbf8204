#pragma once

#include "Net/DTO/AccuracyQueueAddRequest.h"
#include "Net/DTO/AccuracyQueueStatus.h"
#include "Net/DTO/AccuracyResultDTO.h"
#include "Net/DTO/ModelDTO.h"
#include "Shared/Poller.h"
#include "Shared/ReplyOrder.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

class VORNClient;

// The state of the Accuracy benchmark section. The evaluations run in the
// server's own queue; this mirrors its status and accumulated results by
// polling and sends the user's requests to it. One instance lives as long as
// the application (AppServices owns it), so queued runs and unsent choices
// outlive the screen. Once the screen has been shown, polling goes on for the
// rest of the application's life: every 2 seconds while a run is active or
// queued, every 8 seconds otherwise. Main thread only; every field but
// `status` notifies only on a real change.
class AccuracyBenchScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds busyPollPeriod{2000};
    static constexpr std::chrono::milliseconds idlePollPeriod{8000};
    // A benchmark chosen without a sample-size entry is sent with this count.
    static constexpr qint64 defaultSampleSize = 100;

    explicit AccuracyBenchScreenVM(QObject* parent = nullptr);
    // `pause` is the polling loop's wait, a seam for tests.
    AccuracyBenchScreenVM(Poller::Pause pause, QObject* parent);
    ~AccuracyBenchScreenVM() override;

    // The user's choices, written by the configuration section.
    const QString& selectedModelId() const { return m_selectedModelId; }
    void setSelectedModelId(const QString& id);
    const QSet<QString>& selectedBenchmarks() const { return m_selectedBenchmarks; }
    void setSelectedBenchmarks(const QSet<QString>& keys);
    // Benchmark key -> questions; 0 asks for the whole benchmark.
    const QMap<QString, qint64>& sampleSizes() const { return m_sampleSizes; }
    void setSampleSizes(const QMap<QString, qint64>& sizes);
    qint64 batchSize() const { return m_batchSize; }
    void setBatchSize(qint64 size);
    bool enableThinking() const { return m_enableThinking; }
    void setEnableThinking(bool on);

    // What a benchmark card does when pressed: deselecting keeps its sample
    // count for a later reselection; a first selection stores the default.
    void toggleBenchmark(const QString& key);
    // The sample count in effect for a benchmark.
    qint64 sampleSize(const QString& key) const;
    void setSampleSize(const QString& key, qint64 count);

    // What the server said, as received.
    const QList<ModelDTO>& models() const { return m_models; }
    const std::optional<AccuracyQueueStatus>& status() const { return m_status; }
    // The last status read could not reach the server (it is stopped): the
    // status held is what it said before, not what is happening now.
    bool serverUnreachable() const { return m_serverUnreachable; }
    const QList<AccuracyResultDTO>& results() const { return m_results; }
    bool isAdding() const { return m_isAdding; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }

    // A model and at least one benchmark are chosen.
    bool canSubmit() const;
    // The wait before the next poll, from the status held now.
    std::chrono::milliseconds pollPeriod() const;
    bool isPolling() const { return m_poller.isRunning(); }

    // Each time the screen is shown: keeps the client (not owned; it must
    // outlive this object), loads the models, polls once and (re)starts the
    // polling loop.
    QCoro::Task<> start(VORNClient* client);

    // The user's actions: each returns at once and runs its request as a task.
    // `client` must outlive the request.
    void addToQueue(VORNClient& client);
    // Removes the waiting run shown at `index` of the status on screen. The
    // server's queue may have moved on since that status, so the run is looked
    // up again by model and benchmarks in a fresh status and removed where it
    // is now; when it has started or left the queue meanwhile, nothing is removed.
    void removeFromQueue(VORNClient& client, qint64 index);
    void cancelRunning(VORNClient& client);
    void resetResults(VORNClient& client);

signals:
    void selectedModelIdChanged();
    void selectedBenchmarksChanged();
    void sampleSizesChanged();
    void batchSizeChanged();
    void enableThinkingChanged();
    void modelsChanged();
    void statusChanged();
    void resultsChanged();
    void isAddingChanged();
    void lastErrorChanged();

private:
    QCoro::Task<> loadModels();
    QCoro::Task<> pollOnce();
    QCoro::Task<> runAdd(AccuracyQueueAddRequest request, VORNClient* client);
    QCoro::Task<> runRemove(AccuracyQueueItem item, VORNClient* client);
    QCoro::Task<> runCancel(VORNClient* client);
    QCoro::Task<> runReset(VORNClient* client);
    void setModels(QList<ModelDTO> models);
    void setStatus(AccuracyQueueStatus status);
    void setResults(QList<AccuracyResultDTO> results);
    void setIsAdding(bool adding);
    void setLastError(std::optional<QString> error);
    void failed(const char* key, const char* prefix, const char* comment, const std::exception& error);

    QString m_selectedModelId;
    QSet<QString> m_selectedBenchmarks;
    QMap<QString, qint64> m_sampleSizes;
    qint64 m_batchSize = 4;
    bool m_enableThinking = false;
    QList<ModelDTO> m_models;
    std::optional<AccuracyQueueStatus> m_status;
    bool m_serverUnreachable = false;
    // Polls and actions both bring the queue and the results; an older reply
    // than the one shown is dropped.
    ReplyOrder m_statusOrder;
    ReplyOrder m_resultsOrder;
    QList<AccuracyResultDTO> m_results;
    bool m_isAdding = false;
    std::optional<QString> m_lastError;
    VORNClient* m_client = nullptr;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};
