#pragma once

#include "Net/LocalHttpClient.h"
#include "Server/AutoRestartBudget.h"
#include "Server/PortConflict.h"
#include "Server/PortConflictResolver.h"
#include "Server/PythonRuntime.h"
#include "Shared/VornError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QFile;
class QProcess;
class StartupNoticePresenting;

// Supervises the inference server child: settles its address and port, refuses
// a taken port, launches the runtime with the server module and the server log
// as output, probes its health, restarts it after an unexpected exit within a
// budget, stops and reaps it. Lives on the main thread; every wait but reapSync
// is an asynchronous sleep.
class ServerProcess : public QObject {
    Q_OBJECT
public:
    static constexpr const char* stateDidChangeNotification = "VORNServerProcessStateDidChange";
    static constexpr const char* portConflictNotification = "VORNServerPortConflict";

    struct State {
        enum class Kind { running, unresponsive, failed, stopped, starting, stopping };
        Kind kind = Kind::stopped;
        qint32 pid = 0;     // running, unresponsive
        QString message;    // failed

        static State running(qint32 pid) { return {Kind::running, pid, {}}; }
        static State unresponsive(qint32 pid) { return {Kind::unresponsive, pid, {}}; }
        static State failed(QString message) { return {Kind::failed, 0, std::move(message)}; }
        static State stopped() { return {Kind::stopped, 0, {}}; }
        static State starting() { return {Kind::starting, 0, {}}; }
        static State stopping() { return {Kind::stopping, 0, {}}; }

        // "running", "unresponsive", "failed", "stopped", "starting" or "stopping".
        QString name() const;
        bool operator==(const State&) const = default;
    };

    struct StartResult {
        enum class Kind { started, alreadyRunning, portConflict };
        Kind kind = Kind::started;
        std::optional<PortConflict> conflict;
        bool operator==(const StartResult&) const = default;
    };

    class StartError : public VornError {
    public:
        enum class Kind { spawnFailed, invalidPort };
        static StartError spawnFailed(const QString& platformDescription);
        static StartError invalidPort();
        Kind kind() const noexcept { return m_kind; }

    private:
        StartError(Kind kind, QString text);
        Kind m_kind;
    };

    class ReconfigureError : public VornError {
    public:
        ReconfigureError();  // serverIsLive: the only case
    };

    // Waits the supervisor uses; tests shorten them.
    struct Timing {
        std::chrono::milliseconds healthCheckInterval {5000};
        std::chrono::milliseconds stopGrace {10000};
        std::chrono::milliseconds autoRestartBaseDelay {5000};  // doubled per attempt
        std::chrono::milliseconds auxiliaryHealthFreshness {15000};
        std::chrono::duration<double> stableThreshold {60.0};
        double healthTimeout = 5.0;  // seconds, one /health request
    };

    ServerProcess(PythonRuntime runtime, QString bindAddress, qint64 port, QString basePath,
                  QObject* parent = nullptr);
    ~ServerProcess() override;

    const State& state() const { return m_state; }
    const QString& bindAddress() const { return m_bindAddress; }
    qint64 port() const { return m_port; }
    const QString& basePath() const { return m_basePath; }
    const std::optional<QString>& startupNoticeURL() const { return m_startupNoticeURL; }
    // The process id of the current child, when there is one.
    std::optional<qint32> childPID() const;
    QString logURL() const { return m_logURL; }

    void setTiming(const Timing& timing);
    void setStartupNoticePresenter(StartupNoticePresenting* presenter) { m_presenter = presenter; }

    // Throws the configuration's VornError, StartError or ReconfigureError.
    StartResult start();
    QCoro::Task<> stop(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<StartResult> forceRestart();
    void reconfigure(std::optional<QString> bindAddress, std::optional<qint64> port,
                     std::optional<QString> basePath);
    // Blocks the calling thread: only for the end of the application.
    void reapSync(std::chrono::milliseconds timeout);
    void recordAuxiliaryHealthSuccess(AutoRestartBudget::Clock::time_point at);

    QString prepareStartupNotice();
    std::optional<QString> consumeStartupNotice();

signals:
    // After every real change of state, and after the startup notice's rebind.
    void stateDidChange();
    void portConflict(const PortConflict& conflict);

private:
    void update(const State& state);
    void doStart();
    PortConflict failForPortConflict(std::optional<qint32> owner);
    // Ends this base path's server that a killed application left on the port
    // (as its reaper does, bounded by the stop grace), then starts.
    QCoro::Task<> endLeftoverThenStart(qint32 leftover, quint64 token);
    QStringList makeArguments() const;
    void rebuildResolver();
    void closeLog();
    void forgetChild();
    bool childRuns() const;
    void handleProcessExit(int code, qint32 pid, quint64 launch);

    void startHealthCheckLoop();
    void cancelHealthCheckLoop();
    QCoro::Task<> runHealthLoop(quint64 generation);
    QCoro::Task<> tickHealth(quint64 generation);
    void logHealthProbeFailure(const HealthProbeResult& result, int failures, bool suppressed) const;
    void applyHealthyTick(qint32 pid, AutoRestartBudget::Clock::time_point now);
    bool auxiliaryHealthIsFresh(AutoRestartBudget::Clock::time_point now) const;
    void tryAutoRestart(const QString& reason);
    QCoro::Task<> runAutoRestart(std::chrono::milliseconds delay, quint64 token);

    QCoro::Task<> presentStartupNotice();
    void removeLeftoverGPUPowerCap(qint32 serverPID) const;

    QString m_bindAddress;
    qint64 m_port;
    QString m_basePath;
    PythonRuntime m_runtime;
    PortConflictResolver m_resolver;
    LocalHttpClient m_healthClient {std::chrono::seconds(5)};  // keeps its connection from probe to probe
    Timing m_timing;
    int m_maxHealthFailures = 3;
    State m_state;
    QPointer<QProcess> m_process;
    std::optional<QString> m_startupNoticeURL;
    bool m_startupNoticeSeenEmpty = false;  // the notice file was empty at the last look
    std::unique_ptr<QFile> m_log;
    quint64 m_healthGeneration = 0;  // a new number cancels the running loop
    int m_consecutiveFailures = 0;
    AutoRestartBudget m_autoRestartBudget;
    std::optional<AutoRestartBudget::Clock::time_point> m_lastAuxiliaryHealthyAt;
    bool m_expectingExit = false;
    QString m_logURL;
    // Ties exit reports and pending restarts to the launch they belong to.
    quint64 m_launchCount = 0;
    quint64 m_restartToken = 0;
    StartupNoticePresenting* m_presenter = nullptr;
};
