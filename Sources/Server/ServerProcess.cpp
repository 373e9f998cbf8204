#include "Server/ServerProcess.h"

#include "Config/AppConfig.h"
#include "Server/DefaultSignals.h"
#include "Server/OwnServerRecord.h"
#include "Server/PortListenerTrust.h"
#include "Server/ServerCommandLine.h"
#include "Server/ServerReaper.h"
#include "Shared/DecimalText.h"
#include "Shared/Localized.h"
#include "Shared/Log.h"

#include <QCoroTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(100);
constexpr auto kAfterKill = std::chrono::milliseconds(500);
constexpr auto kForceKillWait = std::chrono::seconds(2);
constexpr auto kForcePoll = std::chrono::milliseconds(50);
constexpr auto kReapPoll = std::chrono::milliseconds(100);
// How long a killed child may take to be collected; it ends at once.
constexpr auto kKilledChildWait = std::chrono::milliseconds(2000);

std::optional<QString> nonEmptyEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

void ensureDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw VornError(QStringLiteral("Could not create the folder %1").arg(path));
}

// Exited (a zombie, or already reaped by QProcess) counts as gone. WNOWAIT
// leaves the reaping to QProcess, so the pid stays ours until then and a
// signal can never reach a process that reused it.
bool processStillRuns(pid_t pid)
{
    siginfo_t info {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0)
        return false;
    return info.si_pid == 0;
}

// The child starts with default signal handling and an open mask: dispositions
// and masks survive exec, and a server that ignored SIGTERM would turn every
// stop into a kill. Its output goes to the server log. Runs between fork and
// exec, so only async-signal-safe calls. The server ends with us: the kernel
// sends it SIGTERM when the thread that started it dies (a crash or SIGKILL of
// the application included), and its reaper follows up with SIGKILL should it
// not end; a parent that died before the request took effect has already
// handed the child to another process.
void prepareChild(int logFD, pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
        ::_exit(127);
    ::dup2(logFD, STDOUT_FILENO);
    ::dup2(logFD, STDERR_FILENO);
    restoreDefaultSignals();
    // No descriptor of the application (one inherited without close-on-exec,
    // say) reaches the server; Qt's own start-up pipe still works until exec.
    (void)::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

}

QString ServerProcess::State::name() const
{
    switch (kind) {
    case Kind::running: return QStringLiteral("running");
    case Kind::unresponsive: return QStringLiteral("unresponsive");
    case Kind::failed: return QStringLiteral("failed");
    case Kind::stopped: return QStringLiteral("stopped");
    case Kind::starting: return QStringLiteral("starting");
    case Kind::stopping: return QStringLiteral("stopping");
    }
    return {};
}

ServerProcess::StartError::StartError(Kind kind, QString text)
    : VornError(std::move(text))
    , m_kind(kind)
{
}

ServerProcess::StartError ServerProcess::StartError::spawnFailed(const QString& platformDescription)
{
    return {Kind::spawnFailed, QStringLiteral("Spawn failed: ") + platformDescription};
}

ServerProcess::StartError ServerProcess::StartError::invalidPort()
{
    return {Kind::invalidPort, QStringLiteral("Port must be a number between 1 and 65535.")};
}

ServerProcess::ReconfigureError::ReconfigureError()
    : VornError(localized("ServerProcess.ReconfigureError.serverIsLive",
                          "The server is still stopping; try again in a moment.",
                          "A start or restart was asked for while the server was still stopping."))
{
}

ServerProcess::ServerProcess(PythonRuntime runtime, QString bindAddress, qint64 port, QString basePath,
                             QObject* parent)
    : QObject(parent)
    , m_bindAddress(std::move(bindAddress))
    , m_port(port)
    , m_basePath(std::move(basePath))
    , m_runtime(std::move(runtime))
    , m_logURL(QDir(AppConfig::appSupportURL()).filePath(QStringLiteral("logs/server.log")))
{
    rebuildResolver();
}

ServerProcess::~ServerProcess()
{
    cancelHealthCheckLoop();
    PortListenerTrust::forget(m_port);
}

std::optional<qint32> ServerProcess::childPID() const
{
    if (!m_process)
        return std::nullopt;
    const qint64 pid = m_process->processId();
    return pid > 0 ? std::optional(static_cast<qint32>(pid)) : std::nullopt;
}

void ServerProcess::setTiming(const Timing& timing)
{
    m_timing = timing;
    m_autoRestartBudget.stableThreshold = timing.stableThreshold;
    rebuildResolver();
}

void ServerProcess::update(const State& state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Without this server on it, the port is anyone's: its next listener is
    // judged afresh. The server answering its health probe is judged at once.
    if (state.kind == State::Kind::stopped || state.kind == State::Kind::failed)
        PortListenerTrust::forget(m_port);
    else if (state.kind == State::Kind::running)
        PortListenerTrust::decide(m_port);
    emit stateDidChange();
}

void ServerProcess::rebuildResolver()
{
    m_resolver = PortConflictResolver {AppConfig::connectableHost(m_bindAddress), static_cast<int>(m_port),
                                       m_timing.healthTimeout, {}};
}

ServerProcess::StartResult ServerProcess::start()
{
    using Kind = State::Kind;
    if (m_state.kind == Kind::running || m_state.kind == Kind::unresponsive || m_state.kind == Kind::starting)
        return {StartResult::Kind::alreadyRunning, std::nullopt};

    const AppConfig::ServerSettingsSlice settings = AppConfig::readSettings(m_basePath);
    const QString host = nonEmptyEnv("VORN_HOST").value_or(settings.bindAddress.value_or(m_bindAddress));
    std::optional<qint64> port = DecimalText::toInt64(qEnvironmentVariable("VORN_PORT"));
    if (!port)
        port = settings.port.value_or(m_port);
    if (*port < 1 || *port > 65535)
        throw StartError::invalidPort();
    reconfigure(host, *port, std::nullopt);

    if (m_resolver.isPortInUseSync()) {
        const std::optional<qint32> owner = m_resolver.findOwnerPIDSync();
        // This base path's own server, left by an application that was killed
        // before its reaper (or this launch) has ended it: ended, then started.
        if (owner && OwnServerRecord::names(m_basePath, pid_t(*owner))) {
            update(State::starting());
            endLeftoverThenStart(*owner, ++m_restartToken);
            return {StartResult::Kind::started, std::nullopt};
        }
        const PortConflict conflict = failForPortConflict(owner);
        return {StartResult::Kind::portConflict, conflict};
    }
    doStart();
    return {StartResult::Kind::started, std::nullopt};
}

PortConflict ServerProcess::failForPortConflict(std::optional<qint32> owner)
{
    PortConflict conflict {owner, m_resolver.isVORNOnPortSync()};
    QString message = QStringLiteral("Port %1 in use").arg(m_port);
    if (conflict.isVORN)
        message += QStringLiteral(" (Vorn server already running)");
    update(State::failed(message));
    conflict.heldByOtherUser = PortListenerTrust::decide(m_port) == PortListenerTrust::Listener::otherUser;
    emit portConflict(conflict);
    return conflict;
}

QStringList ServerProcess::makeArguments() const
{
    const QString port = QString::number(m_port);
    if (const auto script = nonEmptyEnv("VORN_DEV_SERVER_SCRIPT"))
        return {*script, QStringLiteral("--host"), m_bindAddress, QStringLiteral("--port"), port};
    return ServerCommandLine::moduleArguments()
           + QStringList {QStringLiteral("serve"), QStringLiteral("--base-path"), m_basePath, QStringLiteral("--port"), port};
}

void ServerProcess::doStart()
{
    // The child's parent-death signal follows the thread that forks it.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        throw VornError(QStringLiteral("The server can only be started from the main thread"));
    ensureDir(m_basePath);
    ensureDir(QFileInfo(m_logURL).absolutePath());
    m_consecutiveFailures = 0;
    m_lastAuxiliaryHealthyAt.reset();

    auto log = std::make_unique<QFile>(m_logURL);
    if (!log->open(QIODevice::WriteOnly | QIODevice::Append))
        throw VornError(QStringLiteral("Could not open %1: %2").arg(m_logURL, log->errorString()));
    m_log = std::move(log);

    auto* child = new QProcess(this);
    child->setProgram(m_runtime.executable);
    child->setArguments(makeArguments());
    QProcessEnvironment environment = m_runtime.makeEnvironment();
    environment.insert(QStringLiteral("VORN_STARTUP_NOTICE_PATH"), prepareStartupNotice());
    child->setProcessEnvironment(environment);
    child->setStandardInputFile(QProcess::nullDevice());
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    const int logFD = m_log->handle();
    const pid_t parent = ::getpid();
    child->setChildProcessModifier([logFD, parent] { prepareChild(logFD, parent); });

    const quint64 launch = ++m_launchCount;
    ++m_restartToken;
    // Judged again once the new listener answers: it is ours only if it binds before anyone else.
    PortListenerTrust::forget(m_port);
    update(State::starting());
    child->start();
    if (!child->waitForStarted(-1)) {
        const QString description = child->errorString();
        delete child;
        closeLog();
        update(State::failed(QStringLiteral("spawn failed: ") + description));
        throw StartError::spawnFailed(description);
    }
    const auto pid = static_cast<qint32>(child->processId());
    ServerReaper::watch(pid, m_timing.stopGrace, child);
    OwnServerRecord::write(m_basePath, pid);
    connect(child, &QProcess::finished, this, [this, pid, launch](int code, QProcess::ExitStatus) {
        handleProcessExit(code, pid, launch);
    });
    m_process = child;
    startHealthCheckLoop();
}

void ServerProcess::reconfigure(std::optional<QString> bindAddress, std::optional<qint64> port,
                                std::optional<QString> basePath)
{
    if (m_state.kind != State::Kind::failed && m_state.kind != State::Kind::stopped)
        throw ReconfigureError();
    if (bindAddress)
        m_bindAddress = *bindAddress;
    if (port)
        m_port = *port;
    if (basePath)
        m_basePath = *basePath;
    rebuildResolver();
}

bool ServerProcess::childRuns() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QCoro::Task<> ServerProcess::stop(std::optional<std::chrono::milliseconds> timeout)
{
    using Kind = State::Kind;
    if (m_state.kind != Kind::running && m_state.kind != Kind::unresponsive && m_state.kind != Kind::starting
        && !childRuns())
        co_return;
    QPointer<ServerProcess> self = this;
    const quint64 launch = m_launchCount;
    update(State::stopping());
    m_expectingExit = true;
    ++m_restartToken;  // a pending automatic restart is no longer wanted
    cancelHealthCheckLoop();

    QPointer<QProcess> child = m_process;
    if (child && child->state() != QProcess::NotRunning) {
        child->terminate();
        const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(m_timing.stopGrace);
        while (child && child->state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
            auto pause = QCoro::sleepFor(kStopPoll);
            co_await std::move(pause);
        }
        if (child && child->state() != QProcess::NotRunning) {
            child->kill();
            auto pause = QCoro::sleepFor(kAfterKill);
            co_await std::move(pause);
        }
    }
    // A forced restart during the wait launched a newer child: it is not ours to end or forget.
    if (!self || m_launchCount != launch)
        co_return;
    update(State::stopped());
    m_expectingExit = false;
    forgetChild();
    m_lastAuxiliaryHealthyAt.reset();
    closeLog();
}

QCoro::Task<ServerProcess::StartResult> ServerProcess::forceRestart()
{
    QPointer<ServerProcess> self = this;
    const quint64 launch = m_launchCount;
    m_expectingExit = true;
    cancelHealthCheckLoop();
    QPointer<QProcess> child = m_process;
    if (child && child->state() != QProcess::NotRunning) {
        child->kill();
        const auto deadline = std::chrono::steady_clock::now() + kForceKillWait;
        while (child && child->state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
            auto pause = QCoro::sleepFor(kForcePoll);
            co_await std::move(pause);
        }
    }
    if (!self)
        co_return StartResult {StartResult::Kind::alreadyRunning, std::nullopt};
    // Another forced restart launched a child meanwhile: keep it rather than orphan it.
    if (m_launchCount != launch)
        co_return start();
    forgetChild();
    closeLog();
    m_autoRestartBudget.attempts = 0;
    m_autoRestartBudget.healthySince.reset();
    m_consecutiveFailures = 0;
    m_lastAuxiliaryHealthyAt.reset();
    m_expectingExit = false;
    ++m_restartToken;
    update(State::stopped());
    co_return start();
}

void ServerProcess::forgetChild()
{
    QProcess* child = m_process;
    m_process = nullptr;
    if (!child)
        return;
    // A child that still runs is released once it has been reaped.
    if (child->state() == QProcess::NotRunning)
        child->deleteLater();
    else
        connect(child, &QProcess::finished, child, &QObject::deleteLater);
}

void ServerProcess::closeLog()
{
    if (m_log)
        m_log->close();
    m_log.reset();
}

void ServerProcess::handleProcessExit(int code, qint32 pid, quint64 launch)
{
    removeLeftoverGPUPowerCap(pid);
    // A late report of an earlier child leaves the current one alone.
    if (launch != m_launchCount || !m_process)
        return;
    cancelHealthCheckLoop();
    m_lastAuxiliaryHealthyAt.reset();
    const bool expected = m_expectingExit;
    m_expectingExit = false;
    forgetChild();
    closeLog();
    QMetaObject::invokeMethod(this, [this] { presentStartupNotice(); }, Qt::QueuedConnection);

    if (expected) {
        update(State::stopped());
        return;
    }
    const QString reason = QStringLiteral("Server exited with code %1").arg(code);
    switch (m_state.kind) {
    case State::Kind::running:
    case State::Kind::unresponsive:
        tryAutoRestart(reason);
        break;
    case State::Kind::starting:
        tryAutoRestart(reason + QStringLiteral(" during startup"));
        break;
    default:
        update(State::stopped());
    }
}

void ServerProcess::reapSync(std::chrono::milliseconds timeout)
{
    if (!childRuns())
        return;
    const auto pid = static_cast<pid_t>(m_process->processId());
    const QPointer<QProcess> child = m_process;
    m_expectingExit = true;  // the end of a quit, not a crash to restart from
    ++m_restartToken;
    if (processStillRuns(pid)) {
        ::kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && processStillRuns(pid))
            std::this_thread::sleep_for(kReapPoll);
        if (processStillRuns(pid))
            ::kill(pid, SIGKILL);
    }
    // The wait above leaves the exit to collect: the QProcess takes it, so it
    // is never destroyed believing its child still runs.
    if (child)
        child->waitForFinished(int(kKilledChildWait.count()));
    removeLeftoverGPUPowerCap(pid);
}
