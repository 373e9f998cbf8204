/*
 * Runs the Python development server as a child process, waits until it is ready and steers it
 * over HTTP. The constructor writes the settings first, then launches on a fresh port until one
 * attempt holds; each launch polls the child's own output and, unless told otherwise, its health
 * path. The control methods share one request helper that insists on status 200. Errors found
 * along the way end in a single place that adds the collected output to the message, kills the
 * child and throws.
 */
#include "Support/DevServer.h"

#include "Support/EndsWithTest.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TestTiming.h"

#include "Shared/AtomicFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <csignal>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr int kLaunchAttempts = 5;
constexpr int kAddressInUseExit = 98;  // the server's exit status when its port is taken
// Counted afresh for each launch attempt, and stretched by scaledTimeout() where it is used.
constexpr auto kStartLimit = 20s;
constexpr auto kKillWait = 5s;

QString pythonExecutable()
{
    // The system interpreter, as the bundled runtime of a development build uses.
    const QString system = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(system).isExecutable())
        return system;
    // Empty when no interpreter is found; the start in launch() then fails and reports it.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

}

DevServer::DevServer() : DevServer(Options{}) {}

DevServer::DevServer(Options options) : m_options(std::move(options))
{
    if (!m_dir.isValid())
        throw std::runtime_error("DevServer: cannot create a temporary base path");
    // Must come before the launch, so that the settings file is in place when the server starts.
    writeSettings();
    // Only a port that was taken leads to another round; any other startup failure throws from
    // inside launch().
    for (int attempt = 0; attempt < kLaunchAttempts; ++attempt) {
        if (launch())
            return;
    }
    fail(QStringLiteral("no free port after %1 attempts").arg(kLaunchAttempts));
}

DevServer::~DevServer()
{
    stop();
}

QString DevServer::basePath() const
{
    return m_options.basePath.isEmpty() ? m_dir.filePath(QStringLiteral("base")) : m_options.basePath;
}
QString DevServer::settingsPath() const { return QDir(basePath()).filePath(QStringLiteral("settings.json")); }

QUrl DevServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl DevServer::url(const QString& pathAndQuery) const
{
    return baseUrl().resolved(QUrl(pathAndQuery));
}

QString DevServer::output()
{
    // QProcess only buffers what its event loop has read; take what the pipe holds now.
    while (isRunning() && m_process.waitForReadyRead(0)) {}
    // Appends what is new, so repeated calls return the whole output of the current launch and not
    // just the latest piece.
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_output;
}

void DevServer::writeSettings() const
{
    QJsonObject settings = m_options.settings;
    if (m_options.apiKey) {
        // Starts from the auth object the test gave, if any, so its other entries survive; the key
        // from the options replaces an api_key already there.
        QJsonObject auth = settings.value(QStringLiteral("auth")).toObject();
        auth.insert(QStringLiteral("api_key"), *m_options.apiKey);
        settings.insert(QStringLiteral("auth"), auth);
    }
    // With nothing to write, neither the folder nor the file is touched here, so a settings.json
    // already in a base path the test gave stays as it is.
    if (settings.isEmpty())
        return;
    QDir().mkpath(basePath());
    AtomicFile::write(settingsPath(), QJsonDocument(settings).toJson());
}

bool DevServer::launch()
{
    // A new port for each attempt, since the last one may have been lost to another process.
    m_port = freeLoopbackPort();
    m_output.clear();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString devserverDir = QStringLiteral(VORN_DEVSERVER_DIR);
    env.insert(QStringLiteral("PYTHONPATH"), devserverDir);
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    if (m_options.control)
        env.insert(QStringLiteral("VORN_DEV_CONTROL"), QStringLiteral("1"));
    QStringList arguments;
    if (m_options.form == Form::Module) {
        arguments = {QStringLiteral("-m"), QStringLiteral("vorn.cli"), QStringLiteral("serve"),
                     QStringLiteral("--base-path"), basePath(), QStringLiteral("--port"), QString::number(m_port)};
    } else {
        // The script form gets its base path through the environment, where the module form takes
        // it as an argument.
        env.insert(QStringLiteral("VORN_BASE_PATH"), basePath());
        arguments = {QDir(devserverDir).filePath(QStringLiteral("vorn_dev_server.py")), QStringLiteral("--host"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_port)};
    }
    // Applied last, so a test's own variables override the ones set above, PYTHONPATH included.
    for (auto it = m_options.env.cbegin(); it != m_options.env.cend(); ++it)
        env.insert(it.key(), it.value());

    m_process.setProcessEnvironment(env);
    // Both streams arrive as one, so probe() finds the listening line whichever stream carries it,
    // and fail() can show everything.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Has to be set before start(), because it runs in the child between fork and exec.
    endWithTest(m_process);
    m_process.start(pythonExecutable(), arguments);
    if (!m_process.waitForStarted(static_cast<int>(scaledTimeout(5s).count())))
        fail(QStringLiteral("cannot start python3: %1").arg(m_process.errorString()));

    const QDeadlineTimer deadline(scaledTimeout(kStartLimit));
    while (!deadline.hasExpired()) {
        // The state is checked first because waitForFinished() returns false for a process that
        // has already ended. While the child runs, the wait of up to 50 ms also paces the probes.
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50)) {
            const Exit exit = exitOf();
            // Both parts are needed: the code is an exit status only when the exit was normal, and
            // a signal must not pass for a taken port.
            if (exit.normal && exit.code == kAddressInUseExit)
                return false;
            fail(QStringLiteral("the server exited during startup (%1 %2)")
                     .arg(exit.normal ? QStringLiteral("status") : QStringLiteral("signal"))
                     .arg(exit.code));
        }
        if (probe())
            return true;
    }
    fail(QStringLiteral("the server was not ready within %1 ms").arg(scaledTimeout(kStartLimit).count()));
}

bool DevServer::probe()
{
    // The port was free when chosen, but another test's server may have taken it
    // since; until our child gives up on it, that one would answer the probes.
    // Only our child's own line says the port is ours.
    const QRegularExpression bound(QStringLiteral("listening on \\S+ port %1\\b").arg(m_port));
    // The word boundary keeps port 812 from matching a line that names port 8123.
    if (!output().contains(bound))
        return false;
    if (m_options.ready == Ready::Listening)
        return true;
    // Any answer but 200 only means not ready yet; launch() probes again until its deadline.
    return awaitReply(m_nam.get(QNetworkRequest(url(QStringLiteral("/health")))), 1s).status == 200;
}

// Sends one request and returns the JSON of its answer. Any status but 200 goes to fail(), so a
// refused control call also ends the server.
QJsonObject DevServer::control(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A POST always carries a JSON object, even an empty one, which is how setFaults({}) reaches
    // the server as a real body; a GET or DELETE without a body sends no data.
    const QByteArray data = body.isEmpty() && method != "POST" ? QByteArray() : QJsonDocument(body).toJson();
    const SyncReply reply = awaitReply(m_nam.sendCustomRequest(request, method, data));
    if (reply.status != 200)
        fail(QStringLiteral("%1 %2 answered %3 %4 (%5)")
                 .arg(QString::fromLatin1(method), path)
                 .arg(reply.status)
                 .arg(QString::fromUtf8(reply.body), reply.errorText));
    return reply.json();
}

QJsonObject DevServer::command(const QString& path, const QJsonObject& body)
{
    return control("POST", path, body);
}

QJsonArray DevServer::requests()
{
    return control("GET", QStringLiteral("/__dev/requests")).value(QStringLiteral("requests")).toArray();
}

QList<QJsonObject> DevServer::requestsTo(const QString& method, const QString& path)
{
    QList<QJsonObject> found;
    for (const QJsonValue& value : requests()) {
        const QJsonObject request = value.toObject();
        // Both fields must match exactly, and the matches keep the order in which the server
        // listed them.
        if (request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path)
            found << request;
    }
    return found;
}

int DevServer::replying() { return control("GET", QStringLiteral("/__dev/replying")).value(QStringLiteral("replying")).toInt(); }

bool DevServer::waitUntilAnswered()
{
    // Every poll is a control request of its own; false means that replies were still outstanding
    // when the wait ran out.
    if (!waitUntil([this] { return replying() == 0; }))
        return false;
    // The condition never holds, so this waits out its full limit, and its result carries no
    // meaning.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    return true;
}

void DevServer::clearRequests() { control("DELETE", QStringLiteral("/__dev/requests")); }
void DevServer::setFaults(const QJsonObject& faults) { control("POST", QStringLiteral("/__dev/faults"), faults); }
void DevServer::forgetSessions() { control("POST", QStringLiteral("/__dev/forget-sessions")); }
void DevServer::setActivity(const QJsonObject& activity) { control("POST", QStringLiteral("/__dev/activity"), activity); }

void DevServer::writeLogBurst(int warnings, int errors, int tracebacks)
{
    control("POST", QStringLiteral("/__dev/log-burst"),
            {{"warnings", warnings}, {"errors", errors}, {"tracebacks", tracebacks}});
}

void DevServer::sendSignal(int signal)
{
    // Without a running child processId() is 0, and kill() with 0 would signal the test's own
    // process group.
    if (isRunning())
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
}

DevServer::Exit DevServer::waitForExit(std::chrono::milliseconds limit)
{
    // A child that has already ended skips the wait, so its exit can be asked for at any later
    // time.
    if (isRunning() && !m_process.waitForFinished(static_cast<int>(scaledTimeout(limit).count())))
        fail(QStringLiteral("the server still runs after %1 ms").arg(scaledTimeout(limit).count()));
    // Takes what the child wrote just before it ended, so a later output() call includes its last
    // lines.
    output();
    return exitOf();
}

DevServer::Exit DevServer::stop(std::chrono::milliseconds grace)
{
    // On a second call the child is gone, so only the recorded exit is returned. A child that had
    // to be killed reports normal as false.
    if (isRunning()) {
        m_process.terminate();
        if (!m_process.waitForFinished(static_cast<int>(scaledTimeout(grace).count()))) {
            m_process.kill();
            m_process.waitForFinished(static_cast<int>(scaledTimeout(kKillWait).count()));
        }
    }
    output();
    return exitOf();
}

// Meaningful only after the child has ended, so callers wait for that first.
DevServer::Exit DevServer::exitOf() const
{
    return {m_process.exitStatus() == QProcess::NormalExit, m_process.exitCode()};
}

// Kills the child itself because a throw out of the constructor runs no destructor, and stop()
// would then never be called.
void DevServer::fail(const QString& what)
{
    // The reason and the output are filled in by one arg() call, so a "%3" inside the reason is
    // not mistaken for a placeholder. The text is built before the kill, while the child's pipe
    // can still be drained.
    const QString message = QStringLiteral("DevServer on port %1: %2\n--- server output ---\n%3")
                                .arg(m_port)
                                .arg(what, output());
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    throw std::runtime_error(message.toStdString());
}
