#include "Updater/UpdateInstaller.h"

#include "Shared/AtomicFile.h"
#include "Shared/DecimalText.h"
#include "Shared/Log.h"
#include "Shared/ProcessStat.h"
#include "Shared/Utf8Text.h"
#include "Shared/VornError.h"
#include "Updater/FolderInUse.h"
#include "Updater/InstallFolderLock.h"
#include "Updater/InstallerError.h"
#include "Updater/UpdateManifest.h"
#include "Updater/UpdateTrial.h"
#include "Config/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace UpdateInstaller {

namespace {

const QString kSystemdRun = QStringLiteral("/usr/bin/systemd-run");
const QString kSystemctl = QStringLiteral("/usr/bin/systemctl");
const QString kSetsid = QStringLiteral("/usr/bin/setsid");
// After SIGKILL: how long the kernel may take to tear a process down.
constexpr std::chrono::seconds kAfterKill(5);

// What a detached program needs of the graphical session when the service
// manager, not this process, becomes its parent; and what chooses the
// installation's data, so a relaunched version finds the same configuration,
// files and single-instance lock.
const char* const kSessionVariables[] = {"DISPLAY",       "WAYLAND_DISPLAY", "XAUTHORITY",     "DBUS_SESSION_BUS_ADDRESS",
                                         "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "VORN_BASE_PATH"};

QString cleaned(const QString& path) { return QDir::cleanPath(path); }

QString text(const QByteArray& bytes) { return Utf8Text::decode(bytes).value_or(QString()); }

// A user service manager answers on its private socket in the runtime folder.
bool userManagerRuns()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return QFileInfo(kSystemdRun).isExecutable() && !runtime.isEmpty() &&
           QFileInfo::exists(QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("systemd/private")));
}

// Asks `done` at once and then every 100 ms until it holds or `timeout` is up.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The main process of a unit of the user's service manager; 0 when it has none.
qint64 mainProcessOf(const QString& unit)
{
    if (!QFileInfo(kSystemctl).isExecutable())
        return 0;
    try {
        const ProcessResult result = runProcess(
            kSystemctl, {QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("--property=MainPID"),
                         QStringLiteral("--value"), unit}, std::chrono::seconds(10));
        return result.status == 0 ? DecimalText::toInt32(result.stdoutText.trimmed()).value_or(0) : 0;
    } catch (const VornError&) {
        return 0;
    }
}

// Starts `command` outside this process's tree: as the transient unit `unit`
// of the user's service manager, else as a child of init in a session of its
// own (setsid execs the command in place, so the process started is the
// command's). Returns the started process's id, 0 when the service manager
// does not tell it. Throws VornError with what went wrong.
qint64 startDetached(const QString& unit, const QStringList& command)
{
    if (userManagerRuns()) {
        QStringList arguments {QStringLiteral("--user"), QStringLiteral("--collect"), QStringLiteral("--quiet"),
                               QStringLiteral("--unit=") + unit};
        for (const QString& setting : carriedEnvironment())
            arguments << QStringLiteral("--setenv=") + setting;
        arguments << QStringLiteral("--") << command;
        const ProcessResult result = runProcess(kSystemdRun, arguments);
        if (result.status != 0)
            throw VornError(result.message().trimmed());
        return mainProcessOf(unit + QStringLiteral(".service"));
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(kSetsid, command, QString(), &pid))
        throw VornError(QStringLiteral("could not start %1").arg(command.value(0)));
    return pid;
}

void writeDescriptor(const QString& path, const QString& label, const QStringList& arguments, const QString& unit)
{
    QJsonObject descriptor {{QStringLiteral("Label"), label},
                            {QStringLiteral("ProgramArguments"), QJsonArray::fromStringList(arguments)}};
    if (!unit.isEmpty())
        descriptor.insert(QStringLiteral("Unit"), unit);
    AtomicFile::write(path, QJsonDocument(descriptor).toJson());
}

void stopRecordedUnit(const QString& descriptorPath)
{
    QFile file(descriptorPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject descriptor = QJsonDocument::fromJson(file.readAll()).object();
    const QString label = descriptor.value(QStringLiteral("Label")).toString();
    const QString unit = descriptor.value(QStringLiteral("Unit")).toString();
    if (!label.startsWith(QLatin1String(jobLabelPrefix)) || unit.isEmpty() || !QFileInfo(kSystemctl).isExecutable())
        return;
    try {
        runProcess(kSystemctl, {QStringLiteral("--user"), QStringLiteral("stop"), unit});
    } catch (const VornError&) {
    }
}

}

ProcessResult runProcess(const QString& tool, const QStringList& arguments,
                         std::optional<std::chrono::milliseconds> limit)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // A tool given a time limit leads a process group of its own, so that
    // whatever it started ends with it.
    if (limit)
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1))
        throw VornError(QStringLiteral("%1: %2").arg(tool, process.errorString()));
    const pid_t group = pid_t(process.processId());
    const auto endGroup = [group, limit] {
        if (limit && group > 1)
            ::kill(-group, SIGKILL);
    };
    // QProcess drains both pipes while it waits, so a talkative tool never blocks.
    if (!process.waitForFinished(limit ? int(limit->count()) : -1)) {
        endGroup();
        process.kill();
        process.waitForFinished(-1);
        return {-1, text(process.readAllStandardOutput()), QStringLiteral("did not finish in time")};
    }
    endGroup();
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, text(process.readAllStandardOutput()), text(process.readAllStandardError())};
}

QStringList carriedEnvironment()
{
    QStringList settings;
    for (const char* name : kSessionVariables) {
        if (qEnvironmentVariableIsSet(name))
            settings << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
    }
    return settings;
}

QString executableIn(const QString& app)
{
    return QDir(app).filePath(QStringLiteral("Contents/MacOS/vorn"));
}

void validateBundlePaths(const QString& liveApp, const QString& stagedApp)
{
    if (!QDir::isAbsolutePath(liveApp) || !QDir::isAbsolutePath(stagedApp))
        throw InstallerError::invalidBundlePaths(QStringLiteral("paths must be local files"));
    const QFileInfo live(cleaned(liveApp));
    const QFileInfo staged(cleaned(stagedApp));
    if (live.absolutePath() != staged.absolutePath())
        throw InstallerError::invalidBundlePaths(QStringLiteral("bundles must share a parent directory"));
    if (staged.fileName() != QLatin1String(stagedName))
        throw InstallerError::invalidBundlePaths(QStringLiteral("staged bundle must be named .Vorn-update.app"));
    if (live.fileName() == QLatin1String(stagedName) || !QFileInfo(executableIn(live.filePath())).isExecutable())
        throw InstallerError::invalidBundlePaths(QStringLiteral("live bundle must be an app"));
}

std::optional<WorkerRequest> workerRequest(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1) != QLatin1String(workerFlag))
        return std::nullopt;
    if (arguments.size() != 5)
        throw InstallerError::invalidWorkerArguments();
    const std::optional<qint32> pid = DecimalText::toInt32(arguments.at(2));
    if (!pid || *pid < 2)
        throw InstallerError::invalidParentPID(arguments.at(2));
    WorkerRequest request {*pid, cleaned(arguments.at(3)), cleaned(arguments.at(4))};
    validateBundlePaths(request.liveApp, request.stagedApp);
    return request;
}

bool waitForProcessExit(qint32 pid, std::chrono::milliseconds timeout)
{
    return pollUntil([pid] {
        errno = 0;
        return (::kill(pid, 0) != 0 && errno == ESRCH) || ProcessStat::isZombie(pid);
    }, timeout);
}

namespace {

void exchange(const QString& first, const QString& second)
{
    errno = 0;
    if (::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD, QFile::encodeName(second).constData(),
                    RENAME_EXCHANGE) != 0)
        throw InstallerError::atomicSwapFailed(errno);
}

// Undoes the worker's swap: the live path holds a new version that may lack
// its program, so only the previous version at the staged path must be an app.
void swapBack(const QString& liveApp, const QString& stagedApp)
{
    if (!QFileInfo(executableIn(stagedApp)).isExecutable())
        throw InstallerError::invalidBundlePaths(QStringLiteral("the previous version is gone"));
    exchange(cleaned(liveApp), cleaned(stagedApp));
}

}

void atomicSwap(const QString& liveApp, const QString& stagedApp)
{
    const QString live = cleaned(liveApp);
    const QString staged = cleaned(stagedApp);
    validateBundlePaths(live, staged);
    exchange(live, staged);
}

std::optional<ProvenProcess> relaunch(const QString& app)
{
    const QString unit = QStringLiteral("app.vorn.relaunch.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        return ProvenProcess::justStarted(pid_t(startDetached(unit, {executableIn(app)})));
    } catch (const VornError& error) {
        throw InstallerError::relaunchFailed(error.description());
    }
}

bool endProgramOnTrial(std::optional<ProvenProcess> started, const QString& program, std::chrono::milliseconds grace)
{
    std::vector<ProvenProcess> tried;
    if (started)
        tried.push_back(std::move(*started));
    const QString canonical = QFileInfo(program).canonicalFilePath();
    for (const pid_t pid : FolderInUse::processesRunning(canonical)) {
        const bool known = std::any_of(tried.cbegin(), tried.cend(), [pid](const auto& one) { return one.pid() == pid; });
        if (std::optional<ProvenProcess> process = ProvenProcess::running(pid, canonical); process && !known)
            tried.push_back(std::move(*process));
    }
    const auto allEnded = [&tried] {
        return std::all_of(tried.cbegin(), tried.cend(), [](const auto& one) { return one.hasEnded(); });
    };
    if (allEnded())
        return true;
    for (const ProvenProcess& process : tried) {
        process.signal(SIGTERM);
        process.signal(SIGCONT);  // a stopped one gets to handle it
    }
    if (pollUntil(allEnded, grace))
        return true;
    for (const ProvenProcess& process : tried)
        process.signal(SIGKILL);
    return pollUntil(allEnded, kAfterKill);
}

bool waitForComingUp(const QString& liveApp, std::chrono::milliseconds timeout)
{
    return pollUntil([&liveApp] { return UpdateTrial::cameUp(liveApp); }, timeout);
}

bool waitForInstanceLock(const QString& lockPath, std::chrono::milliseconds timeout)
{
    return pollUntil([&lockPath] { return InstanceLock::isHeld(lockPath); }, timeout);
}

namespace {

void logFailure(const QString& what)
{
    qCWarning(lcUpdater).noquote() << "Vorn updater:" << what;
}

void relaunchIgnoringFailure(const QString& app)
{
    try {
        relaunch(app);
    } catch (const VornError& error) {
        logFailure(error.description());
    }
}

// Starts the new version at the live path and waits for its word that it came
// up; `started` is the process started. The instance lock proves nothing: a
// start takes it before its display, its windows or its event loop, and may
// still crash in any of them.
bool newVersionCameUp(const WorkerRequest& request, const WorkerOptions& options,
                      std::optional<ProvenProcess>& started)
{
    try {
        started = relaunch(request.liveApp);
    } catch (const VornError& error) {
        logFailure(error.description());
        return false;
    }
    if (waitForComingUp(request.liveApp, options.newInstanceWait))
        return true;
    logFailure(QStringLiteral("the new version did not start within %1 s").arg(options.newInstanceWait.count() / 1000.0));
    return false;
}

}

int runWorker(const WorkerRequest& request, WorkerOptions options)
{
    if (!waitForProcessExit(request.parentPID, options.parentWait)) {
        // The old instance still runs: starting another would only hand over
        // to it, or leave two supervisors of one server.
        logFailure(InstallerError::parentExitTimedOut(request.parentPID).description());
        return 1;
    }
    // Recorded before the swap: should this process be killed while the new
    // version has not yet shown that it starts, the next start puts the
    // previous version back (UpdateTrial::recoverAbandoned).
    const QString tried = UpdateManifest::versionOf(request.stagedApp);
    UpdateTrial::begin(request.liveApp, qint64(::getpid()), tried, UpdateManifest::versionOf(request.liveApp));
    try {
        atomicSwap(request.liveApp, request.stagedApp);
    } catch (const VornError& error) {
        UpdateTrial::end(request.liveApp);
        logFailure(error.description());
        relaunchIgnoringFailure(request.liveApp);
        return 1;
    }
    std::optional<ProvenProcess> started;
    const bool cameUp = newVersionCameUp(request, options, started);
    // Under the folder's lock the new version cannot report in between the
    // last look at the record and the swap back.
    std::optional<InstallFolderLock> lock;
    if (!cameUp)
        lock.emplace(request.liveApp);
    if (cameUp || UpdateTrial::cameUp(request.liveApp)) {
        if (UpdateTrial::failedVersion(request.liveApp) == tried)
            UpdateTrial::forgetFailed(request.liveApp);  // it starts here after all
        UpdateTrial::end(request.liveApp);
        return 0;
    }
    // A version that has not come up by now may still hang, or come up late:
    // either way it holds the single-instance lock, and the previous version
    // started beside it would only hand over to it. It goes first.
    if (!endProgramOnTrial(std::move(started), executableIn(request.liveApp), options.endGrace))
        logFailure(QStringLiteral("the new version could not be ended"));
    // The previous version lies at the staged path: put it back and start it,
    // so the user is never left without a Vorn that runs. The version that did
    // not start is remembered, so it is neither kept staged nor offered again.
    try {
        swapBack(request.liveApp, request.stagedApp);
        logFailure(QStringLiteral("restored the previous version"));
        if (!tried.isEmpty())
            UpdateTrial::recordFailed(request.liveApp, tried);
    } catch (const VornError& error) {
        logFailure(error.description());
    }
    UpdateTrial::end(request.liveApp);
    lock.reset();
    relaunchIgnoringFailure(request.liveApp);
    return 1;
}

QString submitWorker(qint32 parentPID, const QString& liveApp, const QString& stagedApp, const QString& executable,
                     const QString& jobsDirectory)
{
    const QString live = cleaned(liveApp);
    const QString staged = cleaned(stagedApp);
    validateBundlePaths(live, staged);
    if (!QDir().mkpath(jobsDirectory))
        throw VornError(QStringLiteral("Could not create %1").arg(jobsDirectory));
    const QString label = QLatin1String(jobLabelPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QString descriptor = QDir(jobsDirectory).filePath(label + QStringLiteral(".json"));
    const QStringList arguments {executable, QLatin1String(workerFlag), QString::number(parentPID), live, staged};
    const QString unit = userManagerRuns() ? label + QStringLiteral(".service") : QString();
    writeDescriptor(descriptor, label, arguments, unit);
    try {
        startDetached(label, arguments);
    } catch (const VornError& error) {
        QFile::remove(descriptor);
        throw InstallerError::launchAgentFailed(error.description());
    }
    return descriptor;
}

void cleanupLaunchAgents(const QString& jobsDirectory)
{
    QDir folder(jobsDirectory);
    if (!folder.exists())
        return;
    const QStringList descriptors =
        folder.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : descriptors) {
        const QString path = folder.filePath(name);
        stopRecordedUnit(path);
        QFile::remove(path);
    }
    if (folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        folder.rmdir(folder.absolutePath());
}

}
