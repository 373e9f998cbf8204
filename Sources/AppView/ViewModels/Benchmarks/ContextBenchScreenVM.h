#pragma once

#include "Net/DTO/ContextBenchResultDTO.h"
#include "Net/DTO/ModelDTO.h"
#include "Shared/Poller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>
#include <optional>

class VORNClient;
struct ContextBenchStatusResponse;

// The state of the Context benchmark section: the models and the sizes to
// test, one run on the server followed every 1.5 seconds until it ends, its
// result, and a mirror of the server's long-prompt handling that the screen
// changes in place. One instance lives as long as the application, so a run
// outlives the screen. Main thread only; each group of fields signals on a
// real change.
class ContextBenchScreenVM : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds statusPollPeriod{1500};
    static const QList<qint64>& targetOptions();

    explicit ContextBenchScreenVM(QObject* parent = nullptr);
    // `pause` is the poller's wait, a seam for tests.
    ContextBenchScreenVM(Poller::Pause pause, QObject* parent);
    ~ContextBenchScreenVM() override;

    const QString& selectedModelId() const { return m_selectedModelId; }
    void setSelectedModelId(const QString& id);
    qint64 targetTokens() const { return m_targetTokens; }
    void setTargetTokens(qint64 tokens);
    const QList<ModelDTO>& models() const { return m_models; }
    // The first listed model with the chosen id, if any.
    std::optional<ModelDTO> selectedModel() const;
    // The sizes the chosen model can hold (at least the smallest size).
    QList<qint64> availableTargetOptions() const;
    bool canRun() const { return !m_selectedModelId.isEmpty() && !m_running; }
    // Moves the target into the sizes the chosen model allows.
    void clampTargetToModel();

    const QString& prefillPriority() const { return m_prefillPriority; }
    bool running() const { return m_running; }
    double progress() const { return m_progress; }
    const QString& message() const { return m_message; }
    const std::optional<ContextBenchResultDTO>& result() const { return m_result; }
    const std::optional<QString>& currentBenchId() const { return m_currentBenchId; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // The user dismissed the shown error: it is over, and the next failure shows again.
    void dismissError() { setLastError(std::nullopt); }
    bool isPolling() const { return m_poller.isRunning(); }

    // Each time the screen is shown: keeps the client (not owned), loads the
    // models, then the long-prompt handling. The run is left as it is.
    QCoro::Task<> start(VORNClient* client);
    // Each returns at once; `client` must outlive the run.
    void runBenchmark(VORNClient& client);
    void cancelBenchmark(VORNClient& client);
    void setPrefillPriority(const QString& value, VORNClient& client);

signals:
    void selectionChanged();
    void modelsChanged();
    void prefillPriorityChanged();
    void runChanged();
    void resultChanged();
    void lastErrorChanged();

private:
    QCoro::Task<> loadModels();
    QCoro::Task<> loadPrefillPriority();
    QCoro::Task<> submit(QString modelId, qint64 targetTokens, VORNClient* client);
    QCoro::Task<> cancelRun(QString benchId, VORNClient* client);
    QCoro::Task<> savePrefillPriority(QString value, QString previous, VORNClient* client);
    QCoro::Task<> pollOnce();
    void apply(const ContextBenchStatusResponse& status);
    void endRun();
    void setRunState(bool running, double progress, QString message);
    void setResult(std::optional<ContextBenchResultDTO> result);
    void setLastError(std::optional<QString> error);

    QString m_selectedModelId;
    qint64 m_targetTokens = 131072;
    QList<ModelDTO> m_models;
    QString m_prefillPriority = QStringLiteral("context");
    bool m_running = false;
    double m_progress = 0;
    QString m_message;
    std::optional<ContextBenchResultDTO> m_result;
    std::optional<QString> m_currentBenchId;
    std::optional<QString> m_lastError;
    // A cancel pressed before the server accepted the run: sent once it has.
    bool m_cancelHeld = false;
    // Counts started runs, so a late start reply of a replaced run is dropped.
    quint64 m_runGeneration = 0;
    VORNClient* m_client = nullptr;     // the screen's, for the two loads
    VORNClient* m_runClient = nullptr;  // the one the run was started with
    // Last, so polling ends before anything it reads is destroyed.
    Poller m_poller;
};
