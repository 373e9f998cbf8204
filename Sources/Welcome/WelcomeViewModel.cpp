/*
 * Carries the first-run wizard from typed fields to a started server. The setters and validators
 * keep the fields and the last error and emit changed() for the view. startFromSetup() checks the
 * input and hands over to startServer(), which saves the configuration, starts the server, waits
 * for it, sends the API key and moves to the completion step. m_isStarting spans that run: it
 * locks the fields and bars a second start, so each way out has to clear it. openWebDashboard()
 * afterwards passes the dashboard's address to the desktop and keeps it for copying when that
 * fails.
 */
#include "Welcome/WelcomeViewModel.h"

#include "Config/APIKeyRules.h"
#include "Config/PrivateFolder.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Server/ServerProcess.h"
#include "Shared/ClipboardText.h"
#include "Shared/DecimalText.h"
#include "Shared/Localized.h"
#include "Welcome/WebAdminURL.h"
#include "Welcome/WelcomeDesktop.h"
#include "Welcome/WelcomeServices.h"

#include <QCoroTimer>
#include <QDir>

namespace {

const QString kDashboardRedirect = QStringLiteral("/admin/dashboard");

bool isBlank(QChar c)
{
    // Separator_Space also covers Unicode spaces such as the no-break space; the tab is a control
    // character and has to be named.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trimmed of spaces and tabs only: line breaks stay.
QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString defaultBasePath()
{
    return QDir::homePath() + QStringLiteral("/.vorn");
}

QString expandedBasePath(const QString& typed)
{
    QString path = trimmedBlanks(typed);
    // Only the user's own home is expanded: "~/x" becomes the home path plus "/x", while "~ann/x"
    // stays as typed.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(path);
}

// The path as the user reads it: the home folder as "~".
QString homeRelative(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash is part of the comparison, so with the home "/home/ann" the path "/home/anna/x" is
    // not shortened by mistake.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

bool isPrintableASCII(const QString& text)
{
    // Goes by code points, so a character outside the basic plane is tested as one value and not
    // as two surrogates. The space, 0x20, passes here; validateApiKey() has refused it before.
    for (const char32_t point : text.toUcs4())
        if (point < 0x20 || point > 0x7E)
            return false;
    return true;
}

}

WelcomeViewModel::WelcomeViewModel(WelcomeServices& services, ServerProcess* server, WelcomeDesktop& desktop,
                                   QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_server(server)
    , m_desktop(desktop)
{
    const AppConfig config = services.config();
    m_basePath = config.basePath.isEmpty() ? defaultBasePath() : config.basePath;
    m_modelDir = config.modelDir;
    m_portText = QString::number(config.port);
    m_apiKey = config.apiKey.value_or(QString());
}

void WelcomeViewModel::setPortText(const QString& text)
{
    // An unchanged text emits nothing, which keeps a field that writes back on changed() from
    // looping. While a start runs, the fields hold still.
    if (text == m_portText || m_isStarting)
        return;
    m_portText = text;
    emit changed();
}

void WelcomeViewModel::setApiKey(const QString& key)
{
    if (key == m_apiKey || m_isStarting)
        return;
    m_apiKey = key;
    emit changed();
}

void WelcomeViewModel::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    emit changed();
}

void WelcomeViewModel::setStarting(bool starting)
{
    if (starting == m_isStarting)
        return;
    m_isStarting = starting;
    emit changed();
}

void WelcomeViewModel::getStarted()
{
    // The step and the error change together before the one signal, so a listener sees no old
    // error on the new page.
    m_step = WelcomeStep::setup;
    m_lastError.reset();
    emit changed();
}

void WelcomeViewModel::backToIntro()
{
    if (m_isStarting || m_step != WelcomeStep::setup)
        return;
    m_step = WelcomeStep::intro;
    m_lastError.reset();
    emit changed();
}

// Returns false in every case, so that validators and coroutines can report, end the start and
// give their result in one return statement. The error is set first: listeners see it before the
// page is released.
bool WelcomeViewModel::fail(const QString& message)
{
    setLastError(message);
    setStarting(false);
    return false;
}

bool WelcomeViewModel::validateStorage()
{
    if (trimmedBlanks(m_basePath).isEmpty())
        return fail(localized("welcome.error.base_dir_required", "Base directory is required.",
                              "Welcome wizard validation: empty base path"));
    // Parsed as 64 bits, so a number such as 70000 is read properly and then refused by the range
    // check.
    const std::optional<qint64> port = DecimalText::toInt64(trimmedBlanks(m_portText));
    if (!port || *port < 1 || *port > 65535)
        return fail(localized("welcome.error.port_out_of_range", "Port must be a number between 1 and 65535.",
                              "Welcome wizard validation: port not in valid range"));
    // Success clears the error left by an earlier attempt.
    setLastError(std::nullopt);
    return true;
}

bool WelcomeViewModel::validateApiKey()
{
    // Checked in the same trimmed form that startServer() saves and sends, so blanks around the
    // key are neither counted nor refused. Blanks within it are.
    const QString key = trimmedBlanks(m_apiKey);
    if (APIKeyRules::perceivedLength(key) < APIKeyRules::minimumLength)
        return fail(localized("welcome.error.key_too_short", "API key must be at least 4 characters.",
                              "Welcome wizard validation: api key below min length"));
    if (APIKeyRules::hasWhiteSpace(key))
        return fail(localized("welcome.error.key_whitespace", "API key must not contain whitespace.",
                              "Welcome wizard validation: api key contains spaces"));
    if (!isPrintableASCII(key))
        return fail(localized("welcome.error.key_non_ascii", "API key must contain only printable ASCII.",
                              "Welcome wizard validation: api key has non-printable or non-ASCII chars"));
    setLastError(std::nullopt);
    return true;
}

void WelcomeViewModel::browseModelDirectory()
{
    if (m_isStarting)
        return;
    const std::optional<QString> folder = m_desktop.chooseFolder(
        localized("welcome.browse.prompt", "Select", "NSOpenPanel button label for the Welcome wizard's folder pickers"),
        localized("welcome.browse.model_message", "Choose the directory containing your model files.",
                  "NSOpenPanel message when picking the Model Directory in Welcome wizard"),
        modelDirDisplay());
    // Nothing chosen, or the same folder again, leaves the state as it is and emits nothing.
    if (!folder || *folder == m_modelDir)
        return;
    m_modelDir = *folder;
    emit changed();
}

QCoro::Task<> WelcomeViewModel::startFromSetup()
{
    // Evaluated from left to right: a storage error ends the check, so the key's result cannot
    // replace its message.
    if (m_isStarting || !validateStorage() || !validateApiKey())
        co_return;
    auto starting = startServer();
    co_await starting;
}

// Returns true only once the completion step is reached; each failure leaves its message in
// m_lastError and the wizard on its current step. The input is read into locals before the first
// suspension, so the rest of the run works on one set of values.
QCoro::Task<bool> WelcomeViewModel::startServer()
{
    if (m_isStarting)
        co_return false;
    // Set before the first co_await, so that a second call made while this one is suspended turns
    // back at the check above. Each return from here on clears it, through fail(),
    // failAndDiscard() or the last lines.
    setStarting(true);
    const QString portText = trimmedBlanks(m_portText);
    // Guards only against text that is no number; the range from 1 to 65535 is checked by
    // validateStorage(), which startFromSetup() runs first.
    const std::optional<qint64> port = DecimalText::toInt64(portText);
    if (!port)
        co_return fail(localized("welcome.error.invalid_port", "Invalid port.",
                                 "Welcome wizard: port field couldn't be parsed as an integer"));
    const QString key = trimmedBlanks(m_apiKey);
    const QString base = expandedBasePath(m_basePath);

    // Starts from the current configuration, so settings the wizard does not ask about are kept.
    AppConfig config = m_services.config();
    // The loopback address: the server listens for this machine only, whatever the configuration
    // held before.
    config.bindAddress = QStringLiteral("127.0.0.1");
    config.basePath = base;
    config.port = *port;
    const QString modelDir = trimmedBlanks(m_modelDir);
    // An empty field means the "models" folder under the base path; a base of "/home/ann/.vorn"
    // gives "/home/ann/.vorn/models".
    config.setModelDirs({modelDir.isEmpty() ? QDir(base).filePath(QStringLiteral("models")) : modelDir});
    config.apiKey = key;

    // The folder comes first: if it cannot be made, neither the stored base path nor the settings
    // have been touched.
    try {
        PrivateFolder::createOrThrow(base);
    } catch (const VornError& error) {
        co_return fail(localized("welcome.error.mkdir_failed", "Cannot create base directory: %1",
                                 "Welcome wizard: mkdir on the base path failed; placeholder is the system error message")
                           .arg(error.description()));
    }
    // The default location is passed as no path at all. As `base` is already expanded, a typed
    // "~/.vorn" counts as the default too.
    AppConfig::persistBasePath(base == defaultBasePath() ? std::nullopt : std::optional(base));
    try {
        config.save();
    } catch (const VornError& error) {
        co_return fail(localized("welcome.error.save_config_failed", "Failed to save config: %1",
                                 "Welcome wizard: writing settings.json failed; placeholder is the system error message")
                           .arg(error.description()));
    }
    // Reached only after the save succeeded, so the application does not take on a configuration
    // that failed to reach the disk.
    m_services.adoptConfig(config);

    // `created` stays null when the application brought its own server. Failures below hand
    // `created` to failAndDiscard(), so only a server made by this attempt is discarded.
    ServerProcess* created = nullptr;
    ServerProcess* server = m_server;
    if (!server) {
        try {
            created = server = m_services.createServer(config);
        } catch (const VornError& error) {
            co_return fail(localized("welcome.error.python_runtime_failed", "Failed to locate Python runtime: %1",
                                     "Welcome wizard: PythonRuntime.resolve() threw; placeholder is the system error message")
                               .arg(error.description()));
        }
    }
    m_services.bind(server);

    const auto startFailed = [](const QString& description) {
        return localized("welcome.error.start_server_failed", "Failed to start server: %1",
                         "Welcome wizard: ServerProcess.start() threw; placeholder is the system error message")
            .arg(description);
    };
    ServerProcess::StartResult result;
    // C++ allows no co_await inside a catch handler, and discarding the server has to be awaited.
    // The message is therefore carried out of the handler and dealt with after it.
    std::optional<QString> startError;
    try {
        auto starting = m_services.start(server);
        result = co_await starting;
    } catch (const VornError& error) {
        startError = startFailed(error.description());
    }
    if (startError) {
        auto failing = failAndDiscard(created, *startError);
        co_return co_await failing;
    }
    // A taken port comes back as a result and not as an exception. Without details of the
    // conflict, the message names no owner.
    if (result.kind == ServerProcess::StartResult::Kind::portConflict) {
        const bool isVORN = result.conflict && result.conflict->isVORN;
        const QString message = isVORN
            ? localized("welcome.error.port_in_use_vorn", "Port %1 is already in use (Vorn server already running).",
                        "Welcome wizard: bind() failed because another Vorn instance owns the port")
            : localized("welcome.error.port_in_use", "Port %1 is already in use.",
                        "Welcome wizard: bind() failed because some other process owns the port");
        auto failing = failAndDiscard(created, message.arg(*port));
        co_return co_await failing;
    }

    auto waiting = waitForRunning(server);
    co_await waiting;
    // A server that ended for good is no success, whatever the wait found.
    if (server && server->state().kind == ServerProcess::State::Kind::failed) {
        auto failing = failAndDiscard(created, startFailed(server->state().message));
        co_return co_await failing;
    }
    // False also when the deadline passed with the server still on its way. That is no failure:
    // the wizard completes and reports stillStarting.
    const bool running = server && server->state().kind == ServerProcess::State::Kind::running;

    auto sending = sendApiKey(key);
    co_await sending;

    m_startedPort = *port;
    // A key error outranks the other two outcomes; an empty m_keyError means that the request went
    // through.
    m_outcome = !m_keyError.isEmpty() ? Outcome::keyFailed : running ? Outcome::started : Outcome::stillStarting;
    m_startCompleted = true;
    m_step = WelcomeStep::complete;
    // The port, outcome and step are all in place before the signal, since the completion page is
    // built from them while it is emitted.
    emit changed();
    if (onFinish)
        onFinish(config, server);
    // Cleared last, so onFinish still runs with the start marked as under way.
    setStarting(false);
    co_return true;
}

// Returns when the server is running, has failed or is gone, or when time is up, without saying
// which; the caller reads the state again. By default it sleeps 500 ms, then looks every 200 ms
// for up to 8 s, so it takes about 8.7 s at the longest.
QCoro::Task<> WelcomeViewModel::waitForRunning(ServerProcess* server)
{
    // The server may be deleted while this coroutine sleeps; the guarded pointer then turns null
    // and ends the wait.
    QPointer<ServerProcess> watched = server;
    auto settling = QCoro::sleepFor(m_timing.settle);
    co_await settling;
    // Counted from the end of the settling time, on a clock that changes to the system time do not
    // move.
    const auto deadline = std::chrono::steady_clock::now() + m_timing.runningDeadline;
    const auto waiting = [&] {
        if (!watched)
            return false;
        const auto kind = watched->state().kind;
        return kind != ServerProcess::State::Kind::running && kind != ServerProcess::State::Kind::failed;
    };
    while (waiting() && std::chrono::steady_clock::now() < deadline) {
        auto pause = QCoro::sleepFor(m_timing.poll);
        co_await pause;
    }
}

// The message is taken by value because the coroutine suspends before using it; a reference could
// outlive the caller's temporary. The discard is awaited before fail() clears m_isStarting, so a
// new attempt cannot begin while the old server is still being removed.
QCoro::Task<bool> WelcomeViewModel::failAndDiscard(ServerProcess* created, QString message)
{
    // No attempt leaves a server of its own behind.
    if (created) {
        auto discarding = m_services.discard(created);
        co_await discarding;
    }
    co_return fail(message);
}

QCoro::Task<> WelcomeViewModel::sendApiKey(QString key)
{
    // An error from an earlier attempt must not count against this one.
    m_keyError.clear();
    try {
        auto request = m_services.client().setupApiKey(key, key);
        const SimpleStatusResponse reply = co_await request;
        if (reply.success == false)
            m_keyError = reply.message.value_or(localized("net.error.rejected", "The server reported that the request failed"));
    } catch (const std::exception& error) {
        m_keyError = vornDescription(error);
    }
}

QCoro::Task<bool> WelcomeViewModel::openWebDashboard()
{
    if (m_isOpening)
        co_return false;
    const AppConfig config = m_services.config();
    std::optional<QUrl> address;
    // The callback only stores the address. The opening itself goes through m_desktop, whose
    // result can be awaited.
    if (!WebAdminURL::open(config.bindAddress, config.port, kDashboardRedirect, [&address](const QUrl& url) { address = url; }))
        co_return false;
    QPointer<WelcomeViewModel> self = this;
    m_isOpening = true;
    auto opening = m_desktop.openURL(*address);
    const WelcomeDesktop::Opening opened = co_await opening;
    // The view model may be destroyed while the desktop opens the address, so no member may be
    // touched before this check.
    if (!self)
        co_return false;
    m_isOpening = false;
    // With no browser to take it, the wizard stays and hands the address over.
    if (opened != WelcomeDesktop::Opening::opened) {
        // Stored before setLastError(), whose signal makes listeners read the state. The fully
        // encoded form can be pasted into a browser as it is.
        m_unopenedDashboard = address->toString(QUrl::FullyEncoded);
        setLastError(opened == WelcomeDesktop::Opening::noBrowser
                         ? localized("welcome.error.no_browser", "No web browser was found to open it.",
                                     "Footer error when opening the web dashboard found no browser, beside the Copy Address button")
                         : localized("welcome.error.browser_failed", "The web browser could not open it.",
                                     "Footer error when the browser found for the web dashboard failed to open it, beside the Copy Address button"));
        co_return false;
    }
    if (onOpenDashboard)
        onOpenDashboard();
    co_return true;
}

void WelcomeViewModel::copyDashboardAddress() const
{
    // Does nothing until an attempt to open the dashboard has failed.
    if (!m_unopenedDashboard.isEmpty())
        copyToClipboard(m_unopenedDashboard, ClipboardText::plain);
}

QString WelcomeViewModel::modelDirDisplay() const
{
    if (!m_modelDir.isEmpty())
        return m_modelDir;
    return QDir(m_basePath).filePath(QStringLiteral("models"));
}

QString WelcomeViewModel::settingsHint() const
{
    // Uses the expanded path, so a typed "~/.vorn" and its full form give the same hint,
    // "~/.vorn/settings.json".
    const QString file = QDir(expandedBasePath(m_basePath)).filePath(QStringLiteral("settings.json"));
    return localized("welcome.hint.settings_path", "Settings are stored in %1.",
                     "Hint line under the API key section pointing to settings.json")
        .arg(homeRelative(file));
}

QString WelcomeViewModel::completionDescription() const
{
    // The port comes from the finished start and not from the text field; 0 stands in until there
    // has been one.
    const QString port = QString::number(m_startedPort.value_or(0));
    if (m_outcome == Outcome::stillStarting)
        return localized("welcome.complete.description_starting",
                         "Vorn is starting locally at http://127.0.0.1:%1. Once it is up, open the web dashboard to "
                         "download your first model, manage settings, and connect your coding tools.",
                         "Description on the Welcome completion page while the server is still starting")
            .arg(port);
    return localized("welcome.complete.description",
                     "Vorn is running locally at http://127.0.0.1:%1. Open the web dashboard to download your first "
                     "model, manage settings, and connect your coding tools.",
                     "Description on the Welcome completion page")
        .arg(port);
}

QString WelcomeViewModel::completionStatus() const
{
    // Without a default branch, compilers can warn when a new outcome is not handled here.
    switch (m_outcome) {
    case Outcome::keyFailed:
        return localized("welcome.complete.status_key_failed", "The server started, but its API key could not be set: %1",
                         "Status on the Welcome completion page when the key request failed; placeholder is the error")
            .arg(m_keyError);
    case Outcome::stillStarting:
        return localized("welcome.complete.status_starting", "The server is still starting. This can take a moment.",
                         "Status on the Welcome completion page when the server is not running yet");
    case Outcome::none:
    case Outcome::started:
        break;
    }
    return localized("welcome.complete.status", "Server started. Dashboard is ready.",
                     "Short success status on the Welcome completion page");
}
