#pragma once

#include "AppView/ViewModels/Benchmarks/ThroughputBenchForm.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchResults.h"
#include "Net/DTO/BenchUploadStateDTO.h"
#include "Net/DTO/DeviceInfoDTO.h"
#include "Shared/Poller.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class VORNClient;

// The state of the Throughput benchmark section: the form, the models and the
// machine, and the run the server measures: submitted, waiting in the server's
// queue (followed every 2 seconds), measuring and then uploading to the
// community results site (followed every second, at most 120 completed
// replies). One instance lives as long as the application, so a run outlives
// the screen. Main thread only; each group of fields signals on a real change.
class ThroughputBenchScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds queuePollPeriod{2000};
    static constexpr std::chrono::milliseconds resultsPollPeriod{1000};
    static constexpr int completedRepliesFollowed = 120;

    explicit ThroughputBenchScreenVM(QObject* parent = nullptr);
    // `pause` is the pollers' wait, a seam for tests.
    ThroughputBenchScreenVM(Poller::Pause pause, QObject* parent);
    ~ThroughputBenchScreenVM() override;

    const ThroughputBenchForm& form() const { return m_form; }
    void setForm(const ThroughputBenchForm& form);
    std::optional<BenchStartRequest> startRequest() const { return m_form.startRequest(); }
    QStringList pendingFeatureFlags() const { return m_form.pendingFeatureFlags(m_models); }
    bool exportOpen() const { return m_exportOpen; }
    void setExportOpen(bool open);

    const QList<ModelDTO>& models() const { return m_models; }
    const std::optional<DeviceInfoDTO>& device() const { return m_device; }

    // The run: queued while `queuedAhead` is set, running while `running`.
    bool running() const { return m_running; }
    const std::optional<qint64>& queuedAhead() const { return m_queuedAhead; }
    const std::optional<QString>& currentBenchId() const { return m_currentBenchId; }
    const QList<BenchResultDTO>& singleResults() const { return m_results.single; }
    const QList<BenchResultDTO>& batchResults() const { return m_results.batch; }
    std::optional<BenchResultDTO> batchBaseline() const { return m_results.batchBaseline(); }
    QString exportText() const { return m_results.exportText(m_runHeader); }
    const std::optional<BenchUploadStateDTO>& uploadState() const { return m_uploadState; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    bool isPollingResults() const { return m_resultsPoller.isRunning(); }
    bool isPollingQueue() const { return m_queuePoller.isRunning(); }

    // Each time the screen is shown: keeps the client (not owned), loads the
    // models, then the machine. The run is left as it is.
    QCoro::Task<> start(VORNClient* client);
    // Each returns at once; `client` must outlive the run.
    void runBenchmark(VORNClient& client);
    void cancelBenchmark(VORNClient& client);

signals:
    void formChanged();
    void modelsChanged();
    void deviceChanged();
    void runChanged();
    void resultsChanged();
    void uploadStateChanged();
    void lastErrorChanged();

private:
    QCoro::Task<> submit(BenchStartRequest request, VORNClient* client);
    QCoro::Task<> pollQueueOnce();
    QCoro::Task<> pollResultsOnce();
    QCoro::Task<> removeQueued(QString queueId, VORNClient* client);
    QCoro::Task<> cancelRun(QString benchId, VORNClient* client);
    void followResults(VORNClient* client);
    void setRun(bool running, std::optional<qint64> queuedAhead);
    void setResults(ThroughputBenchResults results);
    void setLastError(std::optional<QString> error);

    ThroughputBenchForm m_form;
    bool m_exportOpen = false;
    QList<ModelDTO> m_models;
    std::optional<DeviceInfoDTO> m_device;
    bool m_running = false;
    std::optional<qint64> m_queuedAhead;
    std::optional<QString> m_pendingQueueId;
    std::optional<QString> m_currentBenchId;
    ThroughputBenchResults m_results;
    QStringList m_runHeader;
    std::optional<BenchUploadStateDTO> m_uploadState;
    std::optional<QString> m_lastError;
    VORNClient* m_client = nullptr;      // the screen's, for models and device
    VORNClient* m_runClient = nullptr;   // the one the run was started with
    int m_completedReplies = 0;
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_queuePoller;
    Poller m_resultsPoller;
};
