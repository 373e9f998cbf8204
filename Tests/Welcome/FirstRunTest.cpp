// The application's first run as the shell drives it: an empty home shows the
// wizard; finishing it leaves a running, supervised server with the chosen
// port and key, and closing it decides whether the application goes on.
#include "Support/FreePort.h"
#include "Support/RunTask.h"
#include "Support/SyncReply.h"
#include "Support/TempHome.h"
#include "Support/TestFiles.h"

#include "App/AppDelegate.h"
#include "App/WelcomeWizard.h"
#include "Config/APIKeyGenerator.h"
#include "Net/VORNClient.h"
#include "Shared/TestHarness.h"
#include "Welcome/WelcomeWindow.h"
#include "Welcome/WelcomeWindowController.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The delegate is declared last and so destroyed first, while the members its callbacks write to
// still exist. The wizard pointer is borrowed, since the delegate receives the owning one. An
// empty exitStatus means that no exit was requested, which a plain 0 could not tell apart from a
// normal quit.
struct FirstRun : ::testing::Test {
    TempHome home;
    WelcomeWizard* wizard = nullptr;
    int trays = 0;
    std::optional<int> exitStatus;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        // Unattended: no shell-path question and no control socket.
        home.setEnv(TestHarness::variable, QByteArray("1"));
        home.setEnv("VORN_DEV_CONTROL", QByteArray("1"));
        // The replacements have to be in place before the delegate is built from the seams, and
        // the exit callback before launching, so that a quit during launch is recorded too.
        AppSeams seams = AppSeams::standard();
        seams.makeMenubar = [this](const MenubarRequest&) {
            ++trays;
            return std::make_unique<QObject>();
        };
        seams.makeWelcome = [this](const WelcomeRequest& request) -> std::unique_ptr<WelcomeFlow> {
            auto made = std::make_unique<WelcomeWizard>(request, [] { return PythonRuntime::resolve(QStringLiteral(VORN_BUNDLE_DIR)); });
            // The address is noted before ownership moves to the caller; afterwards this pointer
            // is the tests' only way to the wizard.
            wizard = made.get();
            return made;
        };
        delegate = std::make_unique<AppDelegate>(seams);
        delegate->setExit([this](int status) { exitStatus = status; });
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(waitUntil([this] { return wizard != nullptr; }, 10s)) << "no first-run window";
    }

    void TearDown() override
    {
        // GoogleTest calls this even when the wait in SetUp failed, so it must not rely on the
        // wizard being there.
        delegate->applicationWillTerminate(8s);
    }

    // Valid only once SetUp has seen the wizard, because the pointer is dereferenced unchecked.
    WelcomeViewModel& vm() const { return *wizard->controller().viewModel(); }

    // The effects of a close arrive through the event loop, and the second pass lets work queued
    // during the first one run. Callers check exitStatus right afterwards without waiting.
    void closeWindow() const
    {
        wizard->controller().window()->close();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

}

TEST_F(FirstRun, FinishingTheWizardLeavesARunningServerAndTheTray)
{
    const int port = freeLoopbackPort();
    const QString key = APIKeyGenerator::random();
    ASSERT_EQ(delegate->server(), nullptr);
    EXPECT_TRUE(wizard->controller().window()->isVisible());

    // Short intervals keep the test quick; the 8 s deadline fits well inside the 40 s given to the
    // whole start.
    vm().setTiming({.settle = 50ms, .runningDeadline = 8s, .poll = 50ms});
    vm().getStarted();
    vm().setPortText(QString::number(port));
    vm().setApiKey(key);
    runTask(vm().startFromSetup(), 40s);
    ASSERT_EQ(vm().step(), WelcomeStep::complete) << vm().lastError().value_or(QString()).toStdString();

    ServerProcess* server = delegate->server();
    ASSERT_NE(server, nullptr) << "the shell did not take the server";
    // The shell and its services must hold the very same object, not a second server for the same
    // port.
    EXPECT_EQ(delegate->services().server(), server);
    EXPECT_EQ(server->port(), port);
    // Reaching the completion page is not taken as proof of the running state, so the test polls
    // for it.
    EXPECT_TRUE(waitUntil([&] { return server->state().kind == ServerProcess::State::Kind::running; }, 20s));
    EXPECT_EQ(delegate->services().config().port, port);
    EXPECT_EQ(delegate->services().config().apiKey, key);
    EXPECT_EQ(delegate->services().client().port(), port);
    EXPECT_GE(trays, 1);

    QNetworkAccessManager nam;
    // The server's own request log shows what really arrived, which the view model's state could
    // not prove.
    const SyncReply log = awaitReply(nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/__dev/requests").arg(port)))));
    bool keySent = false;
    for (const QJsonValue& request : log.json().value(QStringLiteral("requests")).toArray()) {
        if (request[QStringLiteral("path")] != QLatin1String("/admin/api/setup-api-key"))
            continue;
        // The logged body is a string holding JSON inside the JSON reply, so it is parsed a second
        // time. The result is accumulated with "or", so a later request with another key does not
        // undo a match.
        const QJsonObject body = QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8()).object();
        keySent = keySent || body.value(QStringLiteral("api_key")) == key;
    }
    EXPECT_TRUE(keySent);
    const QString base = QDir::homePath() + QStringLiteral("/.vorn");
    // Owner-only access: 0700 lets the owner enter the folder, 0600 lets the owner read and write
    // the settings.
    EXPECT_EQ(TestFiles::mode(base), 0700u);
    EXPECT_EQ(TestFiles::mode(base + QStringLiteral("/settings.json")), 0600u);

    // Closing on the completion page keeps the application and its server.
    closeWindow();
    EXPECT_FALSE(exitStatus.has_value()) << "the application quit";
    EXPECT_EQ(delegate->server(), server);
    EXPECT_EQ(server->state().kind, ServerProcess::State::Kind::running);
}

TEST_F(FirstRun, ClosingWithoutAServerQuits)
{
    vm().getStarted();
    // A text that is no number fails validation, so the window closes with no server ever started,
    // and the exit status is 0.
    vm().setPortText(QStringLiteral("not a port"));
    EXPECT_FALSE(vm().validateStorage());
    closeWindow();
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(delegate->server(), nullptr);
}

TEST_F(FirstRun, AFailedStartLeavesNoServerBehind)
{
    QTcpServer busy;
    // Port 0 lets the system choose a free port. The listener stays open until the test ends, so
    // the start is sure to find that port taken.
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    vm().getStarted();
    vm().setPortText(QString::number(busy.serverPort()));
    vm().setApiKey(QStringLiteral("abcd"));
    runTask(vm().startFromSetup(), 40s);
    // The failure leaves the user on the setup page, where the port can be changed, and the
    // message names the port that was tried.
    EXPECT_EQ(vm().step(), WelcomeStep::setup);
    EXPECT_EQ(vm().lastError(), QStringLiteral("Port %1 is already in use.").arg(busy.serverPort()));
    EXPECT_EQ(delegate->services().server(), nullptr);
    closeWindow();
    EXPECT_EQ(exitStatus, 0);
}
