/*
 * Drives the wizard's view model through field validation, starting a development server, failed
 * starts and opening the dashboard. The fixture gives a test its own home, services, desktop and
 * model; start() fills in the fields and runs the start coroutine to its end. Tests then compare
 * the model's step, error and outcome with what the services, the finish callback, the disk and
 * the server's own request log recorded. Tests that change the base path in services.current call
 * make() again, so that a new model is built on it.
 */
#include "WelcomeTestServices.h"

#include "Support/DevServer.h"
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "Config/APIKeyGenerator.h"
#include "Welcome/WelcomeViewModel.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Kind = ServerProcess::State::Kind;

namespace {

// The expected texts are spelled out here rather than taken from the model, so a change of wording
// there shows up as a failure.
const QString kBaseRequired = QStringLiteral("Base directory is required.");
const QString kPortRange = QStringLiteral("Port must be a number between 1 and 65535.");
const QString kKeyShort = QStringLiteral("API key must be at least 4 characters.");
const QString kKeySpace = QStringLiteral("API key must not contain whitespace.");
const QString kKeyASCII = QStringLiteral("API key must contain only printable ASCII.");

// Members are destroyed in reverse order: the model goes before the desktop and services it was
// given, and the home outlives them. Keep that order when adding members.
struct Wizard : ::testing::Test {
    TempHome home;
    WelcomeTestServices services;
    WelcomeTestDesktop desktop;
    std::unique_ptr<WelcomeViewModel> vm;
    // What onFinish handed over, in order. The server pointers are borrowed, so they must not be
    // used once their owner has dropped the supervisor.
    std::vector<std::pair<AppConfig, ServerProcess*>> finished;
    int port = freeLoopbackPort();

    void SetUp() override
    {
        // The development server's request log answers only with its control paths on.
        home.setEnv("VORN_DEV_CONTROL", QByteArray("1"));
        make();
    }

    // Replaces the model with a new one on the setup page. With a null server the model gets its
    // supervisor from the services; a server passed in is used instead and stays owned by the
    // caller.
    void make(ServerProcess* server = nullptr)
    {
        vm = std::make_unique<WelcomeViewModel>(services, server, desktop);
        vm->setTiming({.settle = 50ms, .runningDeadline = 8s, .poll = 50ms});
        vm->onFinish = [this](const AppConfig& config, ServerProcess* started) { finished.emplace_back(config, started); };
        vm->getStarted();
    }

    // True means that the wizard moved on, not that the server is ready: a server that stays
    // unhealthy also gives true, with the outcome stillStarting. The 30 s limit lies well above
    // the model's own 8 s deadline, so that the model gives up first and its result can be
    // checked.
    bool start(const QString& portText, const QString& key)
    {
        vm->setPortText(portText);
        vm->setApiKey(key);
        return runTask(vm->startServer(), 30s);
    }

    // Asks the server on `port` for its request log and keeps the entries whose path matches
    // exactly. A reply without a "requests" array gives an empty result rather than an error, so
    // callers must check for that before looping over it.
    QJsonArray requestsTo(const QString& path) const
    {
        QNetworkAccessManager nam;
        const SyncReply reply = awaitReply(nam.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/__dev/requests").arg(port)))));
        QJsonArray matching;
        for (const QJsonValue& request : reply.json().value(QStringLiteral("requests")).toArray())
            if (request[QStringLiteral("path")] == path)
                matching.append(request);
        return matching;
    }
};

}

TEST_F(Wizard, ValidationTakesTheFirstFailingRule)
{
    struct Case {
        const char* base;
        const char* port;
        const char* key;
        std::optional<QString> storageError;
        std::optional<QString> keyError;
    };
    // Literals are split after a hex escape because the escape would swallow following hex digits:
    // "\xa0cd" would be one escape. The rows also pin the order of the key rules. "abc" with a
    // trailing no-break space is trimmed to three characters and is too short, while the same
    // space inside "ab cd" is reported as whitespace although it is not ASCII either. The 20-digit
    // port overflows even 64 bits and must be refused, not wrapped into range.
    const Case cases[] = {
        {"/tmp/base", "8000", "abcd", {}, {}},
        {"/tmp/base", " 8080 ", " abcd ", {}, {}},
        {"/tmp/base", "+8080", "abc\xc2\xa0", {}, kKeyShort},   // a trailing no-break space is trimmed
        {" \t", "8000", "abcd", kBaseRequired, {}},
        {"/tmp/base", "0", "abcd", kPortRange, {}},
        {"/tmp/base", "65536", "abcd", kPortRange, {}},
        {"/tmp/base", "80a", "abcd", kPortRange, {}},
        {"/tmp/base", "", "abcd", kPortRange, {}},
        {"/tmp/base", "-80", "abcd", kPortRange, {}},
        {"/tmp/base", "99999999999999999999", "abcd", kPortRange, {}},
        {"/tmp/base", "8000", "abc", {}, kKeyShort},
        {"/tmp/base", "8000", "ab cd", {}, kKeySpace},
        {"/tmp/base", "8000", "ab\tcd", {}, kKeySpace},
        {"/tmp/base", "8000", "ab\ncd", {}, kKeySpace},
        {"/tmp/base", "8000", "ab\xc2\xa0" "cd", {}, kKeySpace},
        {"/tmp/base", "8000", "caf\xc3\xa9", {}, kKeyASCII},
        {"/tmp/base", "8000", "ab\x01" "cd", {}, kKeyASCII},
        // Four user-perceived characters, but not ASCII.
        {"/tmp/base", "8000", "e\xcc\x81" "abc", {}, kKeyASCII},
    };
    for (const Case& c : cases) {
        // Shadows the fixture's services, so that no row sees the configuration of the one before.
        // The base path has to be set before the model is built on it.
        WelcomeTestServices services;
        services.current.basePath = QString::fromUtf8(c.base);
        WelcomeViewModel model(services, nullptr, desktop);
        model.setPortText(QString::fromUtf8(c.port));
        model.setApiKey(QString::fromUtf8(c.key));
        EXPECT_EQ(model.validateStorage(), !c.storageError) << c.port << " " << c.base;
        EXPECT_EQ(model.lastError(), c.storageError) << c.port;
        // The second check must replace the error of the first: in the blank base row lastError
        // goes from kBaseRequired to nullopt, because the key "abcd" is fine.
        EXPECT_EQ(model.validateApiKey(), !c.keyError) << c.key;
        EXPECT_EQ(model.lastError(), c.keyError) << c.key;
    }
}

TEST_F(Wizard, StartsTheServerOnTheChosenPortWithTheKeyAndHandsItOver)
{
    const QString key = APIKeyGenerator::random();
    const QString base = QDir::homePath() + QStringLiteral("/.vorn");
    runTask(vm->startFromSetup());  // the default key is empty: refused before anything is written
    EXPECT_EQ(vm->lastError(), kKeyShort);
    EXPECT_FALSE(QFileInfo::exists(base));

    // Typed with spaces and a plus sign, so that the checks below tell the parsed value from the
    // raw text: " +40000 " has to arrive as 40000.
    vm->setPortText(QStringLiteral(" +%1 ").arg(port));
    vm->setApiKey(QStringLiteral("  %1 ").arg(key));
    runTask(vm->startFromSetup(), 30s);

    ASSERT_EQ(vm->step(), WelcomeStep::complete) << vm->lastError().value_or(QString()).toStdString();
    EXPECT_TRUE(vm->startCompleted());
    EXPECT_FALSE(vm->isStarting());
    EXPECT_EQ(vm->outcome(), WelcomeViewModel::Outcome::started);
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_EQ(finished.size(), 1u);
    const auto& [config, server] = finished.front();
    EXPECT_EQ(config.port, port);
    EXPECT_EQ(config.bindAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(config.apiKey, key);
    EXPECT_EQ(config.basePath, base);
    // No model folder was chosen, so the list falls back to "models" under the base path.
    EXPECT_EQ(config.effectiveModelDirs(), QStringList {base + QStringLiteral("/models")});
    EXPECT_EQ(services.current, config);
    EXPECT_EQ(services.bound, server);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->state().kind, Kind::running);
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(services.apiClient.port(), port);

    // The server got the trimmed key through the client.
    // (A first 401 and the login's repeat may both be logged.)
    const QJsonArray setups = requestsTo(QStringLiteral("/admin/api/setup-api-key"));
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(setups.isEmpty());
    for (const QJsonValue& setup : setups) {
        // The log holds the body as a string that is itself JSON, hence the second parse.
        const QJsonObject body = QJsonDocument::fromJson(setup[QStringLiteral("body")].toString().toUtf8()).object();
        EXPECT_EQ(body.value(QStringLiteral("api_key")), key);
        EXPECT_EQ(body.value(QStringLiteral("api_key_confirm")), key);
    }

    // The key is kept private on disk, and the default base path needs no pointer.
    EXPECT_EQ(TestFiles::mode(base), 0700u);
    // The modes are octal: 0700 opens the directory to its owner alone, 0600 does the same for
    // reading and writing the file.
    EXPECT_EQ(TestFiles::mode(base + QStringLiteral("/settings.json")), 0600u);
    EXPECT_EQ(AppConfig::readBootstrapBasePath(), std::nullopt);
    EXPECT_EQ(AppConfig::readSettings(base).apiKey, key);

    // The full stop and space after the port mark the end of the address; without them port 4000
    // would also match 40001.
    EXPECT_TRUE(vm->completionDescription().contains(QStringLiteral("http://127.0.0.1:%1. ").arg(port)))
        << vm->completionDescription().toStdString();
    EXPECT_EQ(vm->completionStatus(), QStringLiteral("Server started. Dashboard is ready."));
    EXPECT_EQ(vm->settingsHint(), QStringLiteral("Settings are stored in ~/.vorn/settings.json."));
}

TEST_F(Wizard, ABasePathOutsideTheDefaultIsStandardisedAndPointedTo)
{
    // Both the tilde and the dots must be resolved: with the home /h this becomes /h/y, while the
    // hint keeps the short form ~/y.
    services.current.basePath = QStringLiteral("~/x/../y");
    make();
    EXPECT_EQ(vm->settingsHint(), QStringLiteral("Settings are stored in ~/y/settings.json."));
    ASSERT_TRUE(start(QString::number(port), QStringLiteral("abcd"))) << vm->lastError().value_or(QString()).toStdString();
    const QString base = QDir::homePath() + QStringLiteral("/y");
    EXPECT_EQ(finished.at(0).first.basePath, base);
    // Settings outside the default folder could not be found from the default path alone, so here
    // the pointer must exist.
    EXPECT_EQ(AppConfig::readBootstrapBasePath(), base);
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/settings.json")));
}

TEST_F(Wizard, ABusyPortKeepsTheSetupPageAndLeavesNoServer)
{
    struct Case {
        const char* name;
        bool vornServer;
        QString message;
    };
    const Case cases[] = {
        {"other_program", false, QStringLiteral("Port %1 is already in use.")},
        {"vorn_server", true, QStringLiteral("Port %1 is already in use (Vorn server already running).")},
    };
    // Both rows run on the same model, so the second also shows that a start can be tried again
    // after a failed one.
    for (const Case& c : cases) {
        // Whichever of these two holds the port lives until the end of the iteration, so the port
        // stays taken during the start.
        std::unique_ptr<DevServer> vorn;
        QTcpServer other;
        int busy = 0;
        if (c.vornServer) {
            vorn = std::make_unique<DevServer>();
            busy = vorn->port();
        } else {
            // Port 0 lets the system pick a free port, which serverPort() then reports.
            ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
            busy = other.serverPort();
        }
        // The services are shared between the rows, so the count is compared with its value before
        // this start: 0 to 1, then 1 to 2.
        const int discardedBefore = services.discarded;
        EXPECT_FALSE(start(QString::number(busy), QStringLiteral("abcd"))) << c.name;
        EXPECT_EQ(vm->lastError(), c.message.arg(busy)) << c.name;
        EXPECT_EQ(vm->step(), WelcomeStep::setup) << c.name;
        EXPECT_FALSE(vm->isStarting()) << c.name;
        EXPECT_EQ(services.discarded, discardedBefore + 1) << c.name;
        EXPECT_TRUE(services.servers.empty()) << c.name;
    }
    EXPECT_TRUE(finished.empty());
}

TEST_F(Wizard, ASpawnFailureIsReportedAndTheServerDiscarded)
{
    // createServer reads the runtime when it is called, so changing it after the model was built
    // still takes effect.
    services.runtime.executable = home.file(QStringLiteral("no-such-python"));
    EXPECT_FALSE(start(QString::number(port), QStringLiteral("abcd")));
    EXPECT_TRUE(vm->lastError().value_or(QString()).startsWith(QStringLiteral("Failed to start server: ")))
        << vm->lastError().value_or(QString()).toStdString();
    EXPECT_EQ(vm->step(), WelcomeStep::setup);
    EXPECT_TRUE(services.servers.empty());
    EXPECT_TRUE(finished.empty());
}

// In both rows the process starts, so startServer returns true and the last page is reached; the
// trouble shows in the outcome and the status text alone.
TEST_F(Wizard, ASlowServerOrAFailedKeyRequestIsNotCalledReady)
{
    struct Case {
        const char* name;
        const char* variable;
        QByteArray value;
        WelcomeViewModel::Outcome outcome;
        QString statusStart;
    };
    const Case cases[] = {
        {"never_healthy", "VORN_DEV_HEALTH_STATUS", "503", WelcomeViewModel::Outcome::stillStarting,
         QStringLiteral("The server is still starting.")},
        {"key_refused", "VORN_DEV_PATH_FAULTS", R"({"POST /admin/api/setup-api-key": {"status": 500}})",
         WelcomeViewModel::Outcome::keyFailed, QStringLiteral("The server started, but its API key could not be set: ")},
    };
    for (const Case& c : cases) {
        TempHome caseHome;
        caseHome.setEnv("VORN_DEV_CONTROL", QByteArray("1"));
        // Set before the start, because a child process receives its environment when it is
        // launched.
        caseHome.setEnv(c.variable, c.value);
        WelcomeTestServices caseServices;
        WelcomeViewModel model(caseServices, nullptr, desktop);
        // The never_healthy row waits out the whole deadline, so it is cut from 8 s to 1.5 s. It
        // must still leave time for the key_refused server to come up, or that row would end as
        // stillStarting.
        model.setTiming({.settle = 50ms, .runningDeadline = 1500ms, .poll = 50ms});
        model.setPortText(QString::number(freeLoopbackPort()));
        model.setApiKey(QStringLiteral("abcd"));
        EXPECT_TRUE(runTask(model.startServer(), 30s)) << c.name;
        EXPECT_EQ(model.step(), WelcomeStep::complete) << c.name;
        EXPECT_EQ(model.outcome(), c.outcome) << c.name;
        EXPECT_TRUE(model.completionStatus().startsWith(c.statusStart)) << model.completionStatus().toStdString();
        EXPECT_NE(model.completionStatus(), QStringLiteral("Server started. Dashboard is ready.")) << c.name;
    }
}

TEST_F(Wizard, AnExistingServerIsUsedAsItIs)
{
    // Built for port 8000 on purpose: the wizard is given another port, and the supervisor must
    // have taken that one over by the end.
    auto own = std::make_unique<ServerProcess>(services.runtime, QStringLiteral("127.0.0.1"), 8000,
                                               QDir::homePath() + QStringLiteral("/.vorn"));
    make(own.get());
    ASSERT_TRUE(start(QString::number(port), QStringLiteral("abcd")));
    EXPECT_TRUE(services.servers.empty()) << "a second supervisor was created";
    EXPECT_EQ(finished.at(0).second, own.get());
    EXPECT_EQ(own->port(), port);  // its start read the saved configuration
    // This supervisor is not in services.servers, so the services' destructor does not reap it and
    // the test has to stop it.
    runTask(own->stop(2s));
}

TEST_F(Wizard, BackIsIgnoredWhileStartingAndTheModelFolderComesFromTheChooser)
{
    // The trailing slash must not be doubled in the derived folder: "/tmp/base/" gives
    // "/tmp/base/models".
    services.current.basePath = QStringLiteral("/tmp/base/");
    services.current.modelDir.clear();
    make();
    EXPECT_EQ(vm->modelDirDisplay(), QStringLiteral("/tmp/base/models"));
    // No folder stands for a dismissed chooser, which leaves the model folder empty.
    desktop.nextFolder.reset();
    vm->browseModelDirectory();
    EXPECT_EQ(vm->modelDir(), QString());
    // A relative path from the chooser is shown as given, not joined to the base path.
    desktop.nextFolder = QStringLiteral("relative/models");
    vm->browseModelDirectory();
    EXPECT_EQ(vm->modelDirDisplay(), QStringLiteral("relative/models"));

    // A port that is not a number leaves an error behind, so that going back has something to
    // clear. The typed text itself must survive.
    vm->setPortText(QStringLiteral("x"));
    EXPECT_FALSE(vm->validateStorage());
    vm->backToIntro();
    EXPECT_EQ(vm->step(), WelcomeStep::intro);
    EXPECT_EQ(vm->lastError(), std::nullopt);
    EXPECT_EQ(vm->portText(), QStringLiteral("x"));
}

TEST_F(Wizard, TheDashboardOpensWithoutTheKey)
{
    // The test searches for "secret" without the plus sign, because encoding could turn the plus
    // into %2B and hide the key from a search for its full text.
    services.current.apiKey = QStringLiteral("sk+secret");
    services.current.port = 8123;
    int closed = 0;
    // Counts the requests to close the wizard, which must come once for an opened page and not at
    // all for a failure.
    vm->onOpenDashboard = [&] { ++closed; };
    EXPECT_TRUE(runTask(vm->openWebDashboard()));
    ASSERT_EQ(desktop.opened.size(), 1);
    const QUrl url = desktop.opened.front();
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("http://127.0.0.1:8123/admin/auto-login?redirect=/admin/dashboard"));
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QStringLiteral("secret")));
    EXPECT_EQ(closed, 1);

    // The spaces make this unusable as a host, so no address can be built. The desktop is not
    // asked and the callback does not run: both counts stay at 1.
    services.current.bindAddress = QStringLiteral("not a host");
    EXPECT_FALSE(runTask(vm->openWebDashboard()));
    EXPECT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(Wizard, WithoutABrowserTheWizardStaysAndGivesTheDashboardsAddressToCopy)
{
    services.current.port = 8123;
    // The desktop still records the address but answers that nothing could show it, so the model
    // has to keep it for copying.
    desktop.answer = WelcomeDesktop::Opening::noBrowser;
    int closed = 0;
    vm->onOpenDashboard = [&] { ++closed; };
    EXPECT_FALSE(runTask(vm->openWebDashboard()));
    EXPECT_EQ(closed, 0) << "the wizard closed although nothing opened";
    const QString address = QStringLiteral("http://127.0.0.1:8123/admin/auto-login?redirect=/admin/dashboard");
    EXPECT_EQ(vm->unopenedDashboard(), address);
    ASSERT_TRUE(vm->lastError().has_value());
    EXPECT_TRUE(vm->lastError()->contains(QStringLiteral("No web browser was found"))) << vm->lastError()->toStdString();
    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    vm->copyDashboardAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
}
